/*
 * Passes on the finished picture as a link, with its PNG when the device's share sheet takes
 * files. Share gets the link from linkOf, then either queues a capture whose callbacks end in
 * Pass, or calls Pass at once with the link alone. Pass does the sharing, records the outcome and
 * sets the label; waiting_ spans the time between the two.
 */
#include "ui/share_picture.h"

#include <utility>

#include "game/game_manager.h"
#include "picture/level.h"
#include "platform/capture.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "ui/finish_replay.h"

namespace bq {

const char* SharedWord(const LinkShared& how) {
  switch (how.way) {
    case LinkShared::Way::Sheet: return "SHARED";
    case LinkShared::Way::Copied: return "LINK COPIED";
    case LinkShared::Way::Nowhere: break;
  }
  return "NOT SHARED";
}

void SharePicture::Share() {
  if (waiting_) return;
  DeviceFiles* files = engine().deviceFiles();
  std::string link, why;
  // files is tested before Address() is called on it, and an unset linkOf is never called; in both
  // cases why stays empty and the fallback text is logged.
  if (!files || !linkOf || !linkOf(files->Address(), link, why)) {
    Log::Warning("the picture cannot be shared: " + (why.empty() ? std::string("no share sheet here") : why));
    if (label) label->text = "NOT SHARED";
    return;
  }
  Level* level = GameManager::Level();
  const std::string title = level ? level->gameObject().name.str() : std::string("Bramblequay");
  if (saver && files->SharesFiles()) {
    // The picture as it ends, never half replayed; drawn by the front end after this frame.
    if (saver->replay) saver->replay->Finish();
    // The callbacks run later, so they hold Refs and test them first: a missing saver gives an
    // empty sheet, a missing button does nothing.
    Ref<SharePicture> self = this;
    Ref<SavePicture> from = saver;
    CaptureRequest r;
    r.name = title;
    r.sheet = [from] { return from ? from->Sheet() : BeadSheet{}; };
    r.png = [self, link, title](const std::string& png) {
      if (!self) return;
      const SharedFile file{FrameCapture::SafeName(title) + ".png", "image/png", png};
      self->Pass(link, &file);
    };
    // No picture after all: the link still goes.
    r.done = [self, link](bool handed, const std::string&) {
      if (self && !handed) self->Pass(link, nullptr);
    };
    // A refused request leaves waiting_ false and falls through to the link-only path.
    if (FrameCapture::Request(std::move(r))) {
      waiting_ = true;
      if (label) label->text = "SHARING...";
      return;
    }
  }
  Pass(link, nullptr);
  // Kept as SAVE PICTURE keeps it (once: a picture kept already is not kept again).
  if (saver) saver->Save();
}

void SharePicture::Pass(const std::string& link, const SharedFile* file) {
  waiting_ = false;
  DeviceFiles* files = engine().deviceFiles();
  Level* level = GameManager::Level();
  const LinkShared how = files ? files->ShareLink(level ? level->gameObject().name.str() : std::string("Bramblequay"),
                                                  link, file)
                               : LinkShared{LinkShared::Way::Nowhere, false, "no share sheet here"};
  // The comma puts both assignments under the else, so a failed share keeps the previous link and
  // flag.
  if (how.way == LinkShared::Way::Nowhere) Log::Warning("the picture was not shared: " + how.why);
  else shared_ = link, pictureWithLink_ = how.fileWithLink;
  if (label) label->text = SharedWord(how);
}

}  // namespace bq
