#pragma once
// Level files: a palette of colour groups and a grid of symbols, one per bead.
//
//   # comment
//   name Heart
//   group R 222 41 62 red          symbol, 8-bit colour, group name ("final" is filled last)
//   group W 255 255 255 final
//   grid                           then one row per line to the end of the file; '.' is no bead
//   ..RR.RR..
//
// Beads of a group are filled in reading order (rows top to bottom, left to right).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/math.h"

namespace bq {

struct LevelDefinition {
  struct Group {
    char symbol = 0;
    Color color;
    std::string name;
  };
  struct Bead {
    int group = 0;  // index into groups
    int column = 0, row = 0;
  };
  std::string name;
  std::vector<Group> groups;
  std::vector<Bead> beads;  // in reading order
  int width = 0, height = 0;

  int BeadCount(int group) const;
};

// Limits far above any picture the play area can show (the largest shipped level is under 1 KB
// with about 300 beads), so a broken or hostile file is refused before it costs much.
inline constexpr size_t kMaxLevelFileBytes = 64 * 1024;
inline constexpr int kMaxLevelBeads = 4096;

// Parses a level file. On failure returns false and sets `error` to
// "<fileName>:<line>: <reason>".
bool ParseLevel(const std::string& text, const std::string& fileName, LevelDefinition& out, std::string& error);

}  // namespace bq
