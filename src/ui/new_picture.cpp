/*
 * Asks how a new picture should begin and starts the chosen way. Open stacks the buttons that
 * apply; Draft and Blank close the panel and leave their callback in due_, which Update runs
 * later.
 */
#include "ui/new_picture.h"

#include <utility>

#include "platform/ui.h"

namespace bq {

void NewPicture::Update() {
  // Emptying due_ before the call makes it run once, even if the callback sets a new one.
  if (due_) std::exchange(due_, nullptr)();
}

void NewPicture::Open() {
  askedBlank_ = false;
  const bool waiting = draftWaiting && draftWaiting();
  if (draftButton) draftButton->SetActive(waiting && draft);
  if (photoButton) photoButton->SetActive(static_cast<bool>(photo));
  if (blankTxt) blankTxt->text = "BLANK GRID";
  float y = stackTop;
  // Hidden buttons take no slot: with no draft and the default spacing, photo sits at 300, blank
  // at 130 and cancel at -40.
  for (const Ref<GameObject>& b : {draftButton, photoButton, blankButton, cancelButton}) {
    if (!b || !b->activeSelf()) continue;
    if (auto* rt = b->GetComponent<RectTransform>()) rt->SetAnchoredPosition({rt->anchoredPosition.x, y});
    y -= stackPitch;
  }
  Say(waiting ? "your unsaved picture waits as you left it"
              : photo ? "a photo made into beads, or beads placed one by one" : "beads placed one by one on a grid");
  if (panel) panel->SetActive(true);
}

void NewPicture::Close() {
  askedBlank_ = false;
  if (panel) panel->SetActive(false);
}

void NewPicture::Say(const std::string& line) {
  info_ = line;
  if (infoTxt) infoTxt->text = line;
}

void NewPicture::Draft() {
  if (!isOpen() || !draft) return;
  Close();
  due_ = draft;
}

void NewPicture::Photo() {
  if (!isOpen() || !photo) return;
  Close();
  // Called at once rather than through due_, so the picker opens within the tap itself.
  photo();
}

void NewPicture::Blank() {
  if (!isOpen() || !blank) return;
  if (draftWaiting && draftWaiting() && !askedBlank_) {
    askedBlank_ = true;
    if (blankTxt) blankTxt->text = "GIVE UP THE DRAFT";
    return Say("a blank grid gives up your unsaved picture: tap again to begin afresh");
  }
  Close();
  due_ = blank;
}

}  // namespace bq
