#include "ui/share_picture.h"

#include "game/game_manager.h"
#include "picture/level.h"
#include "platform/device_files.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace bq {

void SharePicture::Share() {
  DeviceFiles* files = engine().deviceFiles();
  std::string link, why;
  if (!files || !linkOf || !linkOf(files->Address(), link, why)) {
    Log::Warning("the picture cannot be shared: " + (why.empty() ? std::string("no share sheet here") : why));
    if (label) label->text = "NOT SHARED";
    return;
  }
  Level* level = GameManager::Level();
  files->ShareLink(level ? level->gameObject().name.str() : std::string("Bramblequay"), link);
  shared_ = link;
  if (label) label->text = "SHARED";
}

}  // namespace bq
