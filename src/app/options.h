#pragma once
// The program's command-line options, as parsed by main().
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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
  std::string address;  // the game's web address, which share links open (the window's SHARE)
  std::string link;  // a share link (or its code) the menu shows first, to play or keep its picture
  bool digest = false;  // print the world digest at exit
  bool verbose = false;  // debug lines on standard error
  bool holdComplete = false;  // the bot stays on the level-complete screen
  bool frameDigests = false;  // print a digest of the world after every frame (finding where two runs part)
  std::FILE* report = stdout;  // where the per-level lines go; none when null
};

// Checks values the parser cannot; returns an error message, or empty.
std::string ValidateOptions(const Options& o);

// The command line's own checks, so that every bad flag is told in the game's words, whatever
// the parser would say. Each returns an error message naming the flag, or empty.
//
// A flag that takes a value (valueFlags, "--levels") given more than once, or with nothing after
// it (the end of the line, or another flag: "--frames --data-dir d" would take "--data-dir").
std::string CheckValueFlags(int argc, const char* const* argv, const std::vector<std::string>& valueFlags);
// text as a whole number (decimal digits only) from min to max; an empty text for a flag left empty.
std::string ReadWholeNumber(const std::string& flag, const std::string& text, uint64_t min, uint64_t max,
                            uint64_t& out);
// The same into an optional of a narrower type; no text leaves it unset.
template <class T>
std::string ReadWholeNumber(const std::string& flag, const std::optional<std::string>& text, uint64_t min, uint64_t max,
                            std::optional<T>& out) {
  if (!text) return {};
  uint64_t value = 0;
  std::string error = ReadWholeNumber(flag, *text, min, max, value);
  if (error.empty()) out = static_cast<T>(value);
  return error;
}
// Words the parser left that are no flag of the program's: "--bogus", "extra".
std::string UnknownWords(const std::vector<std::string>& words);

}  // namespace bq
