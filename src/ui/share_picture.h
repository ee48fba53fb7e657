#pragma once
// SHARE on the level-complete screen, where the device has a share sheet or a
// clipboard: the finished picture passed on as a link, which opens it in any
// copy of the game's site, and its picture with it (the one SAVE PICTURE
// keeps). Where the share sheet takes files, the PNG goes in it beside the
// link once the front end has drawn it; elsewhere the link goes at once and
// SAVE PICTURE keeps the PNG as it always does (a download, the data folder),
// so the player has both.
#include <functional>
#include <string>

#include "platform/behaviour.h"
#include "platform/device_files.h"
#include "platform/ui.h"

namespace bq {

class SavePicture;

class SharePicture : public Behaviour {
 public:
  // The content's part: the link of the picture just played at `address`, or false and why not.
  std::function<bool(const std::string& address, std::string& link, std::string& why)> linkOf;
  // The screen's SAVE PICTURE, whose picture goes with the link; none: the link alone.
  Ref<SavePicture> saver;
  Ref<Text> label;  // "SHARE", then "SHARED", "LINK COPIED" or "NOT SHARED"

  void Share();
  // The link passed on last, and whether the picture went in the same share sheet.
  const std::string& shared() const { return shared_; }
  bool pictureWithLink() const { return pictureWithLink_; }
  // Waiting for the front end to draw the picture that goes with the link.
  bool waiting() const { return waiting_; }

 private:
  void Pass(const std::string& link, const SharedFile* file);
  std::string shared_;
  bool pictureWithLink_ = false, waiting_ = false;
};

// The word a share button shows once the link went: "SHARED", "LINK COPIED", or "NOT SHARED".
const char* SharedWord(const LinkShared& how);

}  // namespace bq
