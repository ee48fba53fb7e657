#pragma once
// The player's settings: a small record kept apart from the save file, in
// "settings.json" beside it in the data folder, as one compact JSON object
// whose members are the fields below. Written only when the player changes
// a setting; the save file's format is not touched by it.
#include <string>
#include <vector>

namespace bq {

struct Settings {
  bool muted = false;   // no sound at all
  bool shapes = false;  // each colour group also gets its own shape (colour-vision aid)
  // The looks the save has no member for (game/looks.h): the chosen bead style and board theme,
  // and the colours, bead styles and themes bought (the free first of each is never listed).
  int beadStyle = 0;
  int theme = 0;
  std::vector<int> ownedColours;
  std::vector<int> ownedBeadStyles;
  std::vector<int> ownedThemes;
};

std::string ToJson(const Settings& settings);
// Reads a record; members that are missing keep their defaults, unknown ones
// are ignored. Text that is not a JSON object, or a member of the wrong type,
// gives false, a reason in `error`, and a default record in `out`.
bool FromJson(const std::string& text, Settings& out, std::string& error);

namespace GameSettings {
// The data folder + "/settings.json".
std::string filePath();
// The current engine's settings, read from the file at first use. A file that
// does not read as settings is moved aside to "settings.json.corrupt" (never
// over an earlier one) with one warning line, and the defaults are used.
Settings& Current();
// Reads the file again into Current() (as at first use) and returns it.
Settings& Load();
// Writes Current() atomically; a failure is logged in one line, shown under the top bar and
// tried again until kept, and play goes on.
bool Save();
}  // namespace GameSettings

}  // namespace bq
