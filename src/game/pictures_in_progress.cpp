#include "game/pictures_in_progress.h"

#include <algorithm>

#include "game/game_manager.h"
#include "game/level_progress.h"
#include "platform/engine.h"
#include "platform/storage.h"

namespace bq {

std::vector<PictureInProgress> PicturesInProgress() {
  std::vector<PictureInProgress> out;
  Storage& storage = Engine::current().storage();
  for (const std::string& name : storage.List("")) {
    if (!name.starts_with(LevelProgress::kPicturePrefix) || !name.ends_with(".json")) continue;
    std::string text, why;
    LevelProgressRecord r;
    if (!storage.Read(name, text, LevelProgress::kMaxBytes) || !FromJson(text, r, why)) continue;
    // A finished one waits only for its finish to reach the gallery; an empty one was never begun.
    if (r.picture.empty() || r.finished || r.filled.empty()) continue;
    out.push_back({GameManager::PicturePath(r.picture), r.beads, std::move(r.filled), r.played});
  }
  std::sort(out.begin(), out.end(), [](const PictureInProgress& a, const PictureInProgress& b) {
    return a.played != b.played ? a.played > b.played : a.path < b.path;
  });
  return out;
}

}  // namespace bq
