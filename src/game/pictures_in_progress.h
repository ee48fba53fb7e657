#pragma once
// The pictures begun beside the rotation and not yet finished: each one's
// half-way record (game/level_progress.h) read from the data folder, the most
// recently played first. The gallery marks them and lists them under
// IN PROGRESS; the menu's CONTINUE plays the first.
#include <cstdint>
#include <string>
#include <vector>

namespace bq {

struct PictureInProgress {
  std::string path;         // its resource path ("Library/animals/Fox", "Imported/cat")
  int beads = 0;            // the picture's beads
  std::vector<int> filled;  // the beads filled, as indices of the level's beads (group by group)
  int64_t played = 0;       // ms since 1970 of its last write; 0 when not known
  // The part filled, 0 to 1.
  float share() const { return beads > 0 ? static_cast<float>(filled.size()) / static_cast<float>(beads) : 0.0f; }
};

// The current engine's records, most recent first (then by path). A record that does not read is
// left for its picture's start-up, which sets it aside with its one line; here it is skipped.
std::vector<PictureInProgress> PicturesInProgress();

}  // namespace bq
