/*
 * Shows the picture a link code holds and keeps it only when asked. Show remembers the code, and
 * Play and Keep both go through KeepOnce, which turns it into a kept name; Play then reloads the
 * scene with that name chosen.
 */
#include "ui/link_preview.h"

#include <utility>

#include "game/played_picture.h"
#include "platform/engine.h"

namespace bq {

void LinkPreview::Start() {
  if (!pending.empty()) Show(std::exchange(pending, {}));
}

void LinkPreview::Show(const std::string& code) {
  code_ = code;
  kept_.clear();
  Shown shown;
  std::string why = "this game cannot open links here";
  const bool ok = show && show(code, shown, why);
  if (titleTxt) titleTxt->text = ok ? shown.title : "NO PICTURE IN THIS LINK";
  if (picture) {
    picture->uvRect = shown.uv;
    picture->gameObject().SetActive(ok);
  }
  if (playButton) playButton->SetActive(ok);
  if (keepButton) keepButton->SetActive(ok);
  // With no code left, KeepOnce refuses, so a link that failed to show cannot be kept.
  if (!ok) code_.clear();
  Say(ok ? shown.info : why);
  if (panel) panel->SetActive(true);
}

void LinkPreview::Close() {
  code_.clear();
  if (panel) panel->SetActive(false);
}

void LinkPreview::Say(const std::string& line) {
  info_ = line;
  if (infoTxt) infoTxt->text = line;
}

bool LinkPreview::KeepOnce() {
  // A name already held means this link was kept before, so Keep followed by Play stores one
  // picture.
  if (!kept_.empty()) return true;
  std::string name, why;
  if (code_.empty() || !keep || !keep(code_, name, why)) {
    Say(why.empty() ? "the picture could not be kept" : why);
    return false;
  }
  kept_ = name;
  return true;
}

void LinkPreview::Play() {
  if (!isOpen() || !KeepOnce()) return;
  PlayedPicture::Current().chosen = kept_;
  SceneManager::LoadScene("Main");
}

void LinkPreview::Keep() {
  if (!isOpen() || !KeepOnce()) return;
  Say("kept as " + kept_ + ": it waits under YOUR PICTURES");
  if (keepButton) keepButton->SetActive(false);
}

}  // namespace bq
