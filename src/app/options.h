#pragma once
// The program's command-line options, as parsed by main().
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace bq {

struct Options {
  bool headless = false;
  bool autoplay = false;
  std::optional<int> levels;
  std::optional<int64_t> frames;
  std::string dataDir;  // empty: the default data folder
  std::string screenshot;
  int width = 540, height = 960;
  uint64_t seed = 0;
  bool clearSave = false;
  std::optional<int> testLevel;
  std::string picture;  // an imported level to play instead of the rotation
  bool playAtOnce = false;  // start playing without the menu (import --play)
  std::string link;  // a share link (or its code) the menu shows first, to play or keep its picture
  bool digest = false;  // print the world digest at exit
  bool verbose = false;  // debug lines on standard error
  bool holdComplete = false;  // the bot stays on the level-complete screen
  bool frameDigests = false;  // print a digest of the world after every frame (finding where two runs part)
  std::FILE* report = stdout;  // where the per-level lines go; none when null
};

// Checks values the parser cannot; returns an error message, or empty.
std::string ValidateOptions(const Options& o);

}  // namespace bq
