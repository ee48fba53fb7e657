#pragma once
// NEW PICTURE on the gallery's own tab: how a new picture begins, asked over
// the gallery. YOUR DRAFT (when the editor's unsaved picture waits: it opens
// as it was left), FROM A PHOTO (where the machine has a photo picker), BLANK
// GRID and CANCEL, stacked in the middle of the screen in that order. With a
// draft waiting, BLANK GRID asks once more before it gives the draft up, so a
// slip loses nothing. The editor opens on the frame after the tap, so that a
// tap whose press and release come in one frame (a quick touch in a browser)
// places no bead where the button was.
#include <functional>
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class NewPicture : public Behaviour {
 public:
  // The content's part: the photo picker (none where the machine has none), the editor on a
  // blank grid and on the draft, and whether a draft waits.
  std::function<void()> photo, blank, draft;
  std::function<bool()> draftWaiting;

  // Scene content: the panel, its buttons (stacked from stackTop down by stackPitch, in canvas
  // units, those shown only) and the line under the title.
  Ref<GameObject> panel, draftButton, photoButton, blankButton, cancelButton;
  Ref<Text> infoTxt, blankTxt;
  float stackTop = 300, stackPitch = 170;

  void Update() override;
  void Open();
  void Close();
  bool isOpen() const { return panel && panel->activeSelf(); }
  void Draft();
  void Photo();
  void Blank();

  const std::string& info() const { return info_; }

 private:
  void Say(const std::string& line);
  bool askedBlank_ = false;
  std::function<void()> due_;  // the editor's opening, next frame
  std::string info_;
};

}  // namespace bq
