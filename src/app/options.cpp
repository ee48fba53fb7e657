/*
 * Checks what the command line gives and words each refusal as one message; an empty string means
 * all is well. CheckValueFlags reads the raw arguments before the parser does, UnknownWords names
 * a leftover word, ReadWholeNumber turns a number flag's text into a value, and ValidateOptions
 * comes last, on the filled Options. Each check stops at the first problem it finds.
 */
#include "app/options.h"

#include <cstdint>
#include <string_view>

#include "content/library.h"
#include "import/picture_import.h"

namespace bq {

std::string CheckValueFlags(int argc, const char* const* argv, const std::vector<std::string>& valueFlags) {
  for (const std::string& flag : valueFlags) {
    int given = 0;
    for (int i = 1; i < argc; ++i) {
      const std::string_view word = argv[i];
      if (word == "--") break;  // what follows is no flag
      // The flag must stand alone or be followed by =, so --sizes does not count as --size.
      if (word.substr(0, flag.size()) != flag || (word.size() > flag.size() && word[flag.size()] != '=')) continue;
      if (++given > 1) return flag + " is given more than once: give it once";
      const bool joined = word.size() > flag.size();
      // A bare --seed= lacks a value, as does --seed at the end or before a word starting with --;
      // a value with a single dash, such as -5, passes here.
      if (joined ? word.size() == flag.size() + 1 : i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--")
        return flag + " needs a value after it (see bramblequay --help)";
      if (!joined) ++i;
    }
  }
  return {};
}

// out is written only on success, so a refused text leaves the caller's value as it was.
std::string ReadWholeNumber(const std::string& flag, const std::string& text, uint64_t min, uint64_t max,
                            uint64_t& out) {
  const std::string range = min == 0 && max >= static_cast<uint64_t>(INT32_MAX) ? std::string("a whole number, 0 or more")
                            : max >= static_cast<uint64_t>(INT32_MAX)
                                ? "a whole number, at least " + std::to_string(min)
                                : "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  if (text.empty()) return flag + " needs " + range;
  uint64_t value = 0;
  bool fits = true;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return flag + " takes " + range + ", not \"" + text + "\" (see bramblequay --help)";
    const uint64_t digit = static_cast<uint64_t>(ch - '0');
    // Tested before multiplying, because the product would wrap: 1844674407370955161 followed by 5
    // still fits, followed by 6 it does not. The loop runs on after that, so a later letter is
    // still reported as not a number.
    if (value > (UINT64_MAX - digit) / 10) fits = false;
    else value = value * 10 + digit;
  }
  if (!fits || value > max)
    return flag + " takes at most " + std::to_string(max) + ", not " + text + " (see bramblequay --help)";
  if (value < min) return flag + " must be at least " + std::to_string(min);
  out = value;
  return {};
}

std::string UnknownWords(const std::vector<std::string>& words) {
  if (words.empty()) return {};
  const std::string& word = words.front();
  if (word.size() > 1 && word[0] == '-')
    return "there is no flag " + word.substr(0, word.find('=')) + " (see bramblequay --help)";
  return "\"" + word + "\" is neither a flag nor a command (see bramblequay --help)";
}

std::string ValidateOptions(const Options& o) {
  if (o.levels && *o.levels < 1) return "--levels must be at least 1";
  if (o.frames && *o.frames < 1) return "--frames must be at least 1";
  if (o.width < 64 || o.height < 64 || o.width > 16384 || o.height > 16384)
    return "--size must be WxH with each side between 64 and 16384";
  if (o.testLevel && *o.testLevel < 0) return "--test-level must not be negative";
  // A plain name passes only when LevelFileName leaves it unchanged; anything else must be a
  // library path.
  if (!o.picture.empty() && LevelFileName(o.picture) != o.picture && !IsLibraryPath(o.picture))
    return "--picture takes the name of an imported picture (letters, digits, - and _) or a library "
           "picture (Library/<category>/<name>)";
  // This asks whether testLevel was given, not its value, so --test-level 0 conflicts too.
  if (!o.picture.empty() && o.testLevel) return "--picture and --test-level each choose the level: give one";
  // Without a window nobody but the bot can play: such a run would never end.
  if (o.headless && !o.autoplay && (o.levels || !o.frames))
    return "--headless without --autoplay: nobody plays, so no level is ever completed "
           "(add --autoplay, or use --frames N alone)";
  if (o.holdComplete && !o.autoplay) return "--hold-complete holds the bot: add --autoplay";
  if (o.headless && !o.screenshot.empty()) return "--screenshot needs the window: leave out --headless";
  return {};
}

}  // namespace bq
