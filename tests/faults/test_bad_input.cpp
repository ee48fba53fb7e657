// Bad input at every door of the real program: its flags, the data folder,
// the assets folder, the catalogue, the level files and the save file. Each
// gives one message naming the thing and the fix, exits non-zero when the game
// cannot go on, and leaves the player's save file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "content/assets.h"
#include "faults/fault_support.h"
#include "game/beed_map.h"
#include "game/player_data.h"
#include "platform/files.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

using testing::FileBytes;

// One run's folders under a fresh temporary root.
struct Sandbox {
  std::string root;
  std::string data;    // passed as --data-dir
  std::string keep;    // the file that must come out unchanged (the save, unless a case says otherwise)
  std::string assets;  // BQ_ASSETS_DIR when not empty
  std::unique_ptr<testing::Tmpfs> tmpfs;
  std::string skip;  // why this case cannot run here

  // A writable copy of the game's assets, and the level file of the catalogue's first entry.
  std::string BreakAssets() {
    assets = root + "/assets";
    std::filesystem::copy(Assets::Dir(), assets, std::filesystem::copy_options::recursive);
    return FirstLevel();
  }
  std::string FirstLevel() const {
    BeedMapSortObject catalogue;
    std::string why;
    LoadCatalogue(assets + "/Levels/catalogue.json", catalogue, why);
    const BeedMap* first = catalogue.FindLevel(0);
    return assets + "/Levels/" + (first ? first->name : std::string("?")) + ".txt";
  }
};

void Write(const std::string& path, const std::string& text) { ASSERT_TRUE(Files::WriteTextAtomic(path, text)); }

struct Case {
  const char* what;
  std::vector<std::string> args;  // after --headless --data-dir <data>
  std::function<void(Sandbox&)> arrange;
  int exitCode;
  std::vector<std::string> says;  // in the message; "@data" and "@level" stand for those paths
};

const std::vector<std::string> kPlay = {"--frames", "30"};

TEST(BadInput, EachDoorGivesOneClearMessageAndLeavesTheSaveAlone) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  PlayerData saved;
  saved.coins = 321;
  const std::string savedText = ToJson(saved);

  const Case cases[] = {
      {"unknown flag", {"--bogus"}, nullptr, 2, {"bramblequay: ", "--bogus", "--help"}},
      {"no levels", {"--levels", "0"}, nullptr, 2, {"--levels", "at least 1"}},
      {"levels left empty", {"--levels", ""}, nullptr, 2, {"--levels", "at least 1"}},
      {"half a size", {"--size", "12x"}, nullptr, 2, {"--size", "540x960"}},
      {"size too small", {"--size", "12x12"}, nullptr, 2, {"--size", "between 64 and 16384"}},
      {"frames not a number", {"--frames", "abc"}, nullptr, 2, {"--frames", "abc", "--help"}},
      // Every flag's error in the game's words (the parser's own, "Could not convert: ...", never shows).
      {"frames in another notation", {"--frames", "1e9"}, nullptr, 2, {"--frames takes a whole number", "\"1e9\""}},
      {"frames past any count", {"--frames", "99999999999999999999"}, nullptr, 2, {"--frames takes at most"}},
      {"a negative seed", {"--seed", "-1"}, nullptr, 2, {"--seed takes a whole number, 0 or more", "\"-1\""}},
      {"a flag given twice", {"--frames", "5", "--frames", "6"}, nullptr, 2, {"--frames is given more than once"}},
      {"a flag without its value", {"--frames"}, nullptr, 2, {"--frames needs a value after it"}},
      {"a flag whose value is the next flag", {"--levels", "--autoplay"}, nullptr, 2, {"--levels needs a value"}},
      {"a word that is no flag", {"--frames", "5", "extra"}, nullptr, 2, {"\"extra\" is neither a flag nor a command"}},
      {"import without its picture", {"import"}, nullptr, 2, {"import needs the picture file"}},
      {"import with a width in another notation", {"import", "x.png", "--width", "1e3"}, nullptr, 2,
       {"--width takes a whole number", "\"1e3\""}},
      {"data folder below a regular file", kPlay,
       [](Sandbox& s) {
         s.keep = s.root + "/file";
         Write(s.keep, "not a folder");
         s.data = s.keep + "/data";
       },
       1, {"data folder", "@data", "Not a directory", "--data-dir"}},
      {"data folder is a regular file", kPlay,
       [](Sandbox& s) {
         s.keep = s.data + "/bramblequay.dat";
         s.data = s.keep;
       },
       1, {"data folder", "@data", "--data-dir"}},
      {"read-only data folder", kPlay,
       [](Sandbox& s) {
         if (geteuid() != 0) {
           chmod(s.data.c_str(), 0555);
           return;
         }
         // Root writes through permissions: only a read-only file system stops it.
         s.tmpfs = std::make_unique<testing::Tmpfs>(64 * 1024);
         if (!s.tmpfs->mounted()) {
           s.skip = "running as root and cannot mount a read-only tmpfs";
           return;
         }
         s.data = s.tmpfs->dir;
         s.keep = s.data + "/bramblequay.dat";
         Write(s.keep, FileBytes(s.root + "/data/bramblequay.dat"));
         s.tmpfs->SetReadOnly(true);
       },
       1, {"data folder", "@data", "--data-dir"}},
      {"missing assets folder", kPlay, [](Sandbox& s) { s.assets = s.root + "/nowhere"; }, 1,
       {"assets folder", "/nowhere", "BQ_ASSETS_DIR"}},
      {"catalogue that does not parse", kPlay,
       [](Sandbox& s) {
         s.BreakAssets();
         Write(s.assets + "/Levels/catalogue.json", "{\"beedMaps\": [{\"name\": \"Heart\",");
       },
       1, {"catalogue.json", "line 1, column", "restore"}},
      {"catalogue without entries", kPlay,
       [](Sandbox& s) {
         s.BreakAssets();
         Write(s.assets + "/Levels/catalogue.json", "{\"beedMaps\": []}");
       },
       1, {"level 0", "no entry 0", "catalogue.json lists 0 levels"}},
      {"missing level named by the catalogue", kPlay,
       [](Sandbox& s) { ASSERT_TRUE(Files::Delete(s.BreakAssets())); }, 1,
       {"@level", "No such file", "add the level file", "catalogue.json"}},
      {"unknown symbol", kPlay,
       [](Sandbox& s) { Write(s.BreakAssets(), "name Odd\ngroup A 10 20 30 a\ngrid\nAAA\nAXA\n"); }, 1,
       {"@level:5:", "unknown symbol 'X'", "group line"}},
      {"unprintable symbol", kPlay,
       [](Sandbox& s) { Write(s.BreakAssets(), "name Odd\ngroup A 10 20 30 a\ngrid\nA\tA\n"); }, 1,
       {"@level:4:", "byte 0x09", "group line"}},
      {"empty grid", kPlay, [](Sandbox& s) { Write(s.BreakAssets(), "name Empty\ngroup A 10 20 30 a\ngrid\n\n...\n"); },
       1, {"@level:3:", "no beads", "group symbols"}},
      {"too many groups", kPlay,
       [](Sandbox& s) {
         std::string text = "name Nine\n", row;
         for (char c = 'A'; c < 'A' + 9; ++c) {
           text += std::string("group ") + c + " 10 20 30 g" + c + "\n";
           row += c;
         }
         Write(s.BreakAssets(), text + "grid\n" + row + "\n");
       },
       1, {"@level", "9 colour groups", "8 supply boxes", "merge"}},
      {"level file past the size cap", kPlay,
       [](Sandbox& s) {
         Write(s.BreakAssets(), std::string(70000, '#') + "\nname Big\ngroup A 10 20 30 a\ngrid\nAA\n");
       },
       1, {"@level", "larger than 65536 bytes"}},
      {"level with more beads than any picture needs", kPlay,
       [](Sandbox& s) {
         std::string text = "name Huge\ngroup A 10 20 30 a\ngrid\n";
         for (int row = 0; row < 65; ++row) text += std::string(65, 'A') + "\n";
         Write(s.BreakAssets(), text);
       },
       1, {"@level:", "more than 4096 beads"}},
      // The one door where the game goes on: the save is kept aside byte for byte.
      {"save file that does not parse", kPlay,
       [](Sandbox& s) {
         Write(s.keep, "{\"level\": 3, \"coins\": ");
         s.keep += ".corrupt";
       },
       0, {"warning: ", "@data/bramblequay.dat", "not a save file", ".corrupt", "new record"}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char tmpl[] = "/tmp/bq_bad_input_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Sandbox s;
    s.root = tmpl;
    s.data = s.root + "/data";
    s.keep = s.data + "/bramblequay.dat";
    ASSERT_TRUE(Files::EnsureDirectory(s.data));
    Write(s.keep, savedText);
    if (c.arrange) c.arrange(s);
    if (!s.skip.empty()) {
      std::printf("[  SKIPPED ] %s: %s\n", c.what, s.skip.c_str());
    } else {
      const std::string before = c.exitCode == 0 ? FileBytes(s.data + "/bramblequay.dat") : FileBytes(s.keep);
      ASSERT_FALSE(before.empty());
      std::vector<std::string> args = {"--headless", "--data-dir", s.data};
      args.insert(args.end(), c.args.begin(), c.args.end());
      testing::ProgramOptions options;
      options.timeoutSeconds = 30;
      if (!s.assets.empty()) options.env.push_back({"BQ_ASSETS_DIR", s.assets});
      testing::ProgramRun run = RunProgram(binary, args, options);

      EXPECT_FALSE(run.timedOut);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
      const std::vector<std::string> lines = run.ErrLines();
      ASSERT_EQ(lines.size(), 1u) << run.err;
      if (c.exitCode == 2) {
        for (const char* raw : {"Could not convert", "At Most", "required but received", "not expected", "is required"})
          EXPECT_EQ(lines[0].find(raw), std::string::npos) << "the parser's own words: " << lines[0];
      }
      for (std::string says : c.says) {
        for (auto [mark, path] : {std::pair{"@data", s.data}, {"@level", s.FirstLevel()}})
          if (says.rfind(mark, 0) == 0) says.replace(0, std::string(mark).size(), path);
        EXPECT_NE(lines[0].find(says), std::string::npos) << "no \"" << says << "\" in: " << lines[0];
      }
      EXPECT_EQ(FileBytes(s.keep), before) << s.keep;
    }
    s.tmpfs.reset();
    chmod(s.data.c_str(), 0755);
    std::error_code ec;
    std::filesystem::remove_all(s.root, ec);
  }
}

// A save at the last level number a record holds: the run completes it, reports it under its own
// number, and keeps the record loadable (advancing would wrap it negative).
TEST(BadInput, TheLastLevelNumberIsPlayedAndKept) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  testing::TempDataFolder data;
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  const std::string save = data.dir + "/bramblequay.dat";
  PlayerData last;
  last.level = 2147483647;
  Write(save, ToJson(last));
  testing::ProgramOptions options;
  options.timeoutSeconds = 60;
  const testing::ProgramRun run =
      RunProgram(binary, {"--headless", "--autoplay", "--levels", "2", "--data-dir", data.dir}, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("level 2147483648 complete: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nlevel 2147483648 complete: "), std::string::npos) << "played again: " << run.out;
  EXPECT_NE(run.err.find("cannot advance"), std::string::npos) << run.err;
  PlayerData saved;
  std::string why;
  ASSERT_TRUE(FromJson(FileBytes(save), saved, why)) << why;
  EXPECT_EQ(saved.level, 2147483647);
  EXPECT_GT(saved.coins, 0);
}

// A save that is not a regular file is never opened for reading (a pipe would wait for a writer
// forever, a device would be read until memory runs out): it is moved aside and play starts afresh.
TEST(BadInput, ASaveThatIsAPipeOrADeviceIsSetAsideWithoutWaiting) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  struct SpecialFile {
    const char* what;
    std::function<int(const std::string&)> make;
  } cases[] = {
      {"named pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0644); }},
      {"link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()); }},
  };
  for (const SpecialFile& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDataFolder data;
    ASSERT_TRUE(Files::EnsureDirectory(data.dir));
    const std::string save = data.dir + "/bramblequay.dat";
    ASSERT_EQ(c.make(save), 0);
    struct stat made;
    ASSERT_EQ(lstat(save.c_str(), &made), 0);
    testing::ProgramOptions options;
    options.timeoutSeconds = 20;
    const testing::ProgramRun run = RunProgram(binary, {"--headless", "--data-dir", data.dir, "--frames", "30"}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = run.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    for (const std::string& says : {save, std::string("not a regular file"), save + ".corrupt"})
      EXPECT_NE(lines[0].find(says), std::string::npos) << "no \"" << says << "\" in: " << lines[0];
    struct stat aside;
    ASSERT_EQ(lstat((save + ".corrupt").c_str(), &aside), 0);
    EXPECT_EQ(aside.st_ino, made.st_ino);
  }
}

// The same for every other file the game keeps in its folder: none is opened if it is not a regular
// file, so nothing waits on a pipe with no reader or acts on a device. The game says so in one line
// naming the file, and plays on; only a lock that cannot be a lock stops it.
TEST(BadInput, NoFileOfTheFolderThatIsAPipeOrADeviceMakesTheGameWait) {
  const std::string binary = testing::GameBinary();
  if (binary.empty()) GTEST_SKIP() << "no game program (set BQ_BINARY)";
  struct Special {
    const char* what;
    int (*make)(const char* path);
  } kinds[] = {
      {"named pipe", [](const char* p) { return mkfifo(p, 0644); }},
      {"link to /dev/zero", [](const char* p) { return symlink("/dev/zero", p); }},
  };
  struct File {
    const char* name;
    int exitCode;
  } files[] = {{"analytics.jsonl", 0}, {"settings.json", 0}, {"level-progress.json", 0}, {"gallery.json", 0},
               {".lock", 1}};
  for (const File& f : files) {
    for (const Special& kind : kinds) {
      SCOPED_TRACE(std::string(f.name) + " as a " + kind.what);
      testing::TempDataFolder data;
      ASSERT_TRUE(Files::EnsureDirectory(data.dir));
      const std::string path = data.dir + "/" + f.name;
      ASSERT_EQ(kind.make(path.c_str()), 0);
      testing::ProgramOptions options;
      options.timeoutSeconds = 20;
      const testing::ProgramRun run =
          RunProgram(binary, {"--headless", "--autoplay", "--data-dir", data.dir, "--frames", "30"}, options);
      ASSERT_FALSE(run.timedOut);
      EXPECT_EQ(run.exitCode, f.exitCode) << run.err;
      const std::vector<std::string> lines = run.ErrLines();
      ASSERT_EQ(lines.size(), 1u) << run.err;
      EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find("not a regular file"), std::string::npos) << lines[0];
    }
  }
}

}  // namespace
}  // namespace bq
