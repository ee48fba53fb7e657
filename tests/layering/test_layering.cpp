// The layering of src/: read from the #include lines themselves, so that a cycle between
// folders cannot grow unseen. Each folder has a rank; a file may include its own folder's
// headers and those of folders ranked strictly lower. The engine layer and the import code
// include nothing above them; no header reaches up; a source file that must call up (the
// game manager running the scene it builds, main() choosing its front end) has a line in the
// table below saying why. A failure names the file, the line and the include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bq {
namespace {

namespace fs = std::filesystem;

// Lowest first. Folders of one rank may not include each other either.
const std::map<std::string, int> kRanks = {
    {"platform", 0},      // the engine: no game knowledge
    {"import", 0},        // bytes from outside: nothing of the engine or the game
    {"util", 1},          {"effects", 1}, {"analytics", 1}, {"prototypes", 1},
    {"motion", 2},
    {"game", 3},          // the game's state (game_state.h), its records and the game manager
    {"picture", 4},       {"player", 5},  {"ui", 6},
    {"stage", 7},
    {"content", 8},       // scene builders and loaders
    {"app", 9},           // the runner, the bot, main()
    {"app/headless", 10}, {"app/render", 10},
    {"app/desktop", 11},  {"app/web", 11},
};

// Source files that reach up, by the folder they reach: each with its reason.
struct Upward {
  const char* file;    // under src/
  const char* folder;  // the higher folder it includes from
  const char* why;
};
const Upward kUpward[] = {
    {"app/main.cpp", "app/headless", "main() runs the front end the flags ask for"},
    {"app/main.cpp", "app/desktop", "main() runs the front end the flags ask for"},
    {"app/main.cpp", "app/web", "main() runs the front end the flags ask for"},
    {"game/game_manager.cpp", "picture", "the game manager builds the level and binds its boxes to their groups"},
    {"game/game_manager.cpp", "player", "the game manager finds the character and the ball pool of its scene"},
    {"game/game_manager.cpp", "ui", "the game manager shows the screens of its scene"},
    {"game/game_sound.cpp", "picture", "a bead's landing sound is pitched by its place in its group"},
    {"game/level_progress.cpp", "picture", "a level's progress is read from the picture and given back to it"},
    {"game/level_progress.cpp", "player", "a level's progress keeps what the character holds"},
    {"game/level_progress.cpp", "ui", "a level resumed half-way skips the guide and refreshes the coins shown"},
    {"picture/beed.cpp", "player", "a filled bead throws its coin to the character"},
    {"picture/box.cpp", "player", "a box hands out balls from the character's ball pool"},
    {"player/player.cpp", "ui", "the character's coins are shown as they are counted"},
};

// The folder a file (or an include, by its path under src/) belongs to: the first part of
// its path, or the first two under app/; the engine's internal and compatibility headers
// are the engine's.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return "";
  std::string top = path.substr(0, slash);
  if (top == "app") {
    const size_t next = path.find('/', slash + 1);
    if (next != std::string::npos) return path.substr(0, next);
  }
  return top;
}

struct Include {
  std::string file;  // under src/
  int line;
  std::string text;  // the include's path
};

// The path of a line's quoted include (#include "x"), or empty.
std::string QuotedInclude(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return {};
  const size_t end = line.find('"', at + 1);
  return end == std::string::npos ? std::string() : line.substr(at + 1, end - at - 1);
}

// Every quoted #include of the project's own headers, in headers and sources alike.
std::vector<Include> ReadIncludes(const fs::path& src) {
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string file = fs::relative(entry.path(), src).generic_string();
    std::ifstream in(entry.path());
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      ++n;
      if (std::string path = QuotedInclude(line); !path.empty()) out.push_back({file, n, path});
    }
  }
  return out;
}

// What breaks the layering: one line per offending include, "file:line: #include "x": why".
std::vector<std::string> Check(const std::vector<Include>& includes) {
  std::vector<std::string> faults;
  for (const Include& inc : includes) {
    const std::string from = FolderOf(inc.file), to = FolderOf(inc.text);
    auto fromRank = kRanks.find(from), toRank = kRanks.find(to);
    const std::string where = inc.file + ":" + std::to_string(inc.line) + ": #include \"" + inc.text + "\": ";
    if (fromRank == kRanks.end()) {
      faults.push_back(where + "the folder " + from + " has no rank in the layering table");
      continue;
    }
    if (toRank == kRanks.end() || to == from) continue;  // its own folder, or not one of ours
    if (toRank->second < fromRank->second) continue;
    bool listed = false;
    if (inc.file.ends_with(".cpp"))
      for (const Upward& u : kUpward) listed = listed || (inc.file == u.file && to == u.folder);
    if (listed) continue;
    if (from == "platform") faults.push_back(where + "the engine layer includes no game code");
    else if (from == "import") faults.push_back(where + "import/ includes nothing of the engine or the game");
    else if (inc.file.ends_with(".h")) faults.push_back(where + "a header includes none of a higher folder (" + to + ")");
    else faults.push_back(where + "reaches up into " + to + " with no line in the layering test's table");
  }
  return faults;
}

fs::path SourceTree() { return fs::path(__FILE__).parent_path().parent_path().parent_path() / "src"; }

TEST(Layering, NoIncludeReachesUpUnlisted) {
  const std::vector<Include> includes = ReadIncludes(SourceTree());
  ASSERT_GT(includes.size(), 100u) << "no sources found under " << SourceTree();
  for (const std::string& fault : Check(includes)) ADD_FAILURE() << fault;
}

// Every line of the table is still needed: a call that went away takes its line with it.
TEST(Layering, EveryTableLineIsStillUsed) {
  std::set<std::pair<std::string, std::string>> used;
  for (const Include& inc : ReadIncludes(SourceTree())) used.insert({inc.file, FolderOf(inc.text)});
  for (const Upward& u : kUpward) EXPECT_TRUE(used.count({u.file, u.folder})) << u.file << " -> " << u.folder;
}

// Deliberate bad includes, each named with its line and why.
TEST(Layering, BadIncludesAreNamedWithTheirLine) {
  const struct {
    Include include;
    const char* fault;  // empty: allowed
  } cases[] = {
      {{"platform/engine.cpp", 12, "game/game_manager.h"},
       "platform/engine.cpp:12: #include \"game/game_manager.h\": the engine layer includes no game code"},
      {{"import/picture_import.cpp", 3, "platform/log.h"},
       "import/picture_import.cpp:3: #include \"platform/log.h\": import/ includes nothing of the engine or the game"},
      {{"picture/box.h", 7, "ui/ui_manager.h"},
       "picture/box.h:7: #include \"ui/ui_manager.h\": a header includes none of a higher folder (ui)"},
      {{"player/player.h", 9, "player/ball.h"}, ""},
      {{"ui/tutorial.cpp", 5, "content/main_scene.h"},
       "ui/tutorial.cpp:5: #include \"content/main_scene.h\": reaches up into content with no line in the layering "
       "test's table"},
      {{"picture/box.cpp", 11, "player/ball.h"}, ""},  // listed
      {{"picture/box.h", 11, "player/ball.h"},  // listed for the source file only
       "picture/box.h:11: #include \"player/ball.h\": a header includes none of a higher folder (player)"},
      {{"util/pool.cpp", 2, "effects/flash.h"},
       "util/pool.cpp:2: #include \"effects/flash.h\": reaches up into effects with no line in the layering test's "
       "table"},
      {{"app/render/world_labels.h", 4, "app/label_watch.h"}, ""},
      {{"newfolder/x.cpp", 1, "platform/log.h"},
       "newfolder/x.cpp:1: #include \"platform/log.h\": the folder newfolder has no rank in the layering table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.include.file + " includes " + c.include.text);
    const std::vector<std::string> faults = Check({c.include});
    if (!*c.fault) EXPECT_TRUE(faults.empty()) << faults.front();
    else EXPECT_EQ(faults, std::vector<std::string>{c.fault});
  }
}

}  // namespace
}  // namespace bq
