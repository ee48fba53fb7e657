// The progress record and its save file: the exact text, the round trip, and
// what becomes of files this version did not write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "game/game_manager.h"
#include "game/player_data.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/file_faults.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

using testing::TempDataFolder;
using namespace std::string_view_literals;

PlayerData EveryFieldSet() {
  PlayerData d;
  d.level = 7;
  d.coins = 12.5f;
  d.tutorial = false;
  d.powerLevel = 2;
  d.healthLevel = 3;
  d.offlineLevel = 4;
  d.giftUnlockedPercent = 0.25f;
  d.gdprConfirmed = true;
  d.analyticsOn = false;
  d.advertisingOn = false;
  d.consentApplied = true;
  d.removeAds = true;
  d.playerConsent = false;
  d.watchInter = 5;
  d.watchReward = 6;
  d.clickInter = 7;
  d.clickReward = 8;
  d.charactertId = 9;
  d.colorIndex = 10;
  d.weaponId = -1;
  d.unlockedWeapons = {1, 3};
  d.unlockedCharacters = {};
  return d;
}

PlayerData SavedLevelRecord(int level) {
  PlayerData d;
  d.level = level;
  return d;
}

void ExpectSame(const PlayerData& a, const PlayerData& b) {
  EXPECT_EQ(ToJson(a), ToJson(b));
  EXPECT_EQ(a.coins, b.coins);
  EXPECT_EQ(a.giftUnlockedPercent, b.giftUnlockedPercent);
}

TEST(SaveFile, TextHoldsThe22MembersInOrderUnderTheirNames) {
  EXPECT_EQ(ToJson(EveryFieldSet()),
            R"({"level":7,"coins":12.5,"tutorial":false,"powerLevel":2,"healthLevel":3,"offlineLevel":4,)"
            R"("giftUnlockedPercent":0.25,"gdprConfirmed":true,"analyticsOn":false,"advertisingOn":false,)"
            R"("consentApplied":true,"removeAds":true,"playerConsent":false,"watchInter":5,"watchReward":6,)"
            R"("clickInter":7,"clickReward":8,"charactertId":9,"colorIndex":10,"weaponId":-1,)"
            R"("unlockedWeapons":[1,3],"unlockedCharacters":[]})");
}

TEST(SaveFile, RoundTripGivesBackEveryValue) {
  Engine engine;  // the progress record belongs to a game world
  PlayerData a = EveryFieldSet();
  PlayerData b;
  b.unlockedCharacters = {0, 4, 2147483647};
  b.coins = 0.1f;                // no short decimal form in binary
  b.giftUnlockedPercent = 99.9f;  // nor this
  b.level = 2147483647;           // the last level number
  for (const PlayerData& d : {a, b, PlayerData{}}) {
    PlayerData back;
    std::string why;
    ASSERT_TRUE(FromJson(ToJson(d), back, why)) << why;
    ExpectSame(back, d);
  }

  // And through the file, as start-up reads it.
  TempDataFolder data;
  GameManager::PlayerData() = a;
  ASSERT_TRUE(GameManager::Save());
  GameManager::PlayerData() = PlayerData{};
  ExpectSame(GameManager::Load(), a);
  std::string text;
  ASSERT_TRUE(Files::ReadText(GameManager::filePath(), text));
  EXPECT_EQ(text, ToJson(a)) << "one compact object, nothing around it";
  EXPECT_EQ(GameManager::filePath(), data.dir + "/bramblequay.dat");
  // Replaced in place: no temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(data.dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(SaveFile, FilesThisVersionDidNotWrite) {
  PlayerData fresh;
  struct Case {
    const char* what;
    std::string_view text;
    bool ok;
    int level;
    std::vector<int> weapons;
  } cases[] = {
      {"missing members keep new-record values", R"({"level":3})", true, 3, {}},
      {"an empty object is a new record", "{}", true, 0, {}},
      {"extra members are ignored", R"({"gold":5,"level":4,"unlockedWeapons":[2],"nested":{"a":[1]}})", true, 4, {2}},
      {"members in another order", R"({"unlockedWeapons":[9],"level":1})", true, 1, {9}},
      {"not JSON", R"({"level":)", false, 0, {}},
      {"empty text", "", false, 0, {}},
      {"not an object", "[1,2]", false, 0, {}},
      {"text for an int", R"({"level":"3"})", false, 0, {}},
      {"fraction for an int", R"({"level":3.5})", false, 0, {}},
      {"int out of range", R"({"level":4294967296})", false, 0, {}},
      {"null member", R"({"coins":null})", false, 0, {}},
      {"list of text", R"({"unlockedWeapons":[1,"a"]})", false, 0, {}},
      {"number for a bool", R"({"tutorial":1})", false, 0, {}},
      {"whitespace after the record", "{\"level\":5} \r\n\t\n"sv, true, 5, {}},
      {"a NUL and bytes after the record", "{\"level\":5}\0garbage"sv, false, 0, {}},
      {"a NUL after the record", "{\"level\":5}\0"sv, false, 0, {}},
      {"a second record", R"({"level":5}{"level":6})", false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerData out = EveryFieldSet();
    std::string why;
    EXPECT_EQ(FromJson(std::string(c.text), out, why), c.ok);
    EXPECT_EQ(out.level, c.level);
    EXPECT_EQ(out.unlockedWeapons, c.weapons);
    EXPECT_EQ(out.weaponId, -1);
    EXPECT_EQ(out.tutorial, true);
    EXPECT_EQ(out.playerConsent, true);
    EXPECT_EQ(c.ok, why.empty()) << why;
  }
  PlayerData out;
  std::string why;
  FromJson(R"({"level":1,"coins":"lots"})", out, why);
  EXPECT_NE(why.find("\"coins\""), std::string::npos) << "the reason names the member: " << why;
}

TEST(SaveFile, AnUnreadableFileIsMovedAsideAndPlayStartsAfresh) {
  Engine engine;  // the progress record belongs to a game world
  for (const char* text : {"{\"level\":5,", "{\"level\":\"five\"}"}) {
    SCOPED_TRACE(text);
    TempDataFolder data;
    Files::EnsureDirectory(data.dir);
    const std::string path = GameManager::filePath();
    ASSERT_TRUE(Files::WriteTextAtomic(path, text));
    LogCapture log;
    GameManager::PlayerData().level = 9;
    const PlayerData& loaded = GameManager::Load();
    EXPECT_EQ(ToJson(loaded), ToJson(PlayerData{}));
    EXPECT_EQ(&loaded, &GameManager::PlayerData());
    EXPECT_FALSE(Files::Exists(path));
    std::string aside;
    ASSERT_TRUE(Files::ReadText(path + ".corrupt", aside));
    EXPECT_EQ(aside, text) << "kept byte for byte";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("warning: ", 0), 0u);
    EXPECT_TRUE(log.Contains(path + ".corrupt"));
    // The next save writes a new record and leaves the set-aside file alone.
    ASSERT_TRUE(GameManager::Save());
    EXPECT_TRUE(Files::Exists(path));
    ASSERT_TRUE(Files::ReadText(path + ".corrupt", aside));
    EXPECT_EQ(aside, text);
  }
}

// A value the game can never have locks nobody out: the file is kept aside as it was, the member
// starts again, and every other member plays on, written back at once.
TEST(SaveFile, AMemberOutOfRangeTakesItsNewRecordValueAndTheRestIsKept) {
  Engine engine;  // the progress record belongs to a game world
  struct Case {
    const char* text;
    const char* says;  // in the one warning line
    int level;
    float coins;
  } cases[] = {
      {R"({"level":-1,"coins":40,"tutorial":false})", R"(member "level" is -1, not 0 to 2147483647)", 0, 40},
      {R"({"level":6,"coins":-5,"tutorial":false})", R"(member "coins" is -5, not 0 to 1000000000)", 6, 0},
      {R"({"level":6,"coins":3e38,"tutorial":false})", R"(member "coins" is 3e+38)", 6, 0},
      {R"({"level":-3,"coins":-1,"tutorial":false,"unlockedWeapons":[2,-7]})", R"(member "unlockedWeapons" is [2,-7])",
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDataFolder data;
    Files::EnsureDirectory(data.dir);
    const std::string path = GameManager::filePath();
    ASSERT_TRUE(Files::WriteTextAtomic(path, c.text));
    LogCapture log;
    const PlayerData& loaded = GameManager::Load();
    EXPECT_EQ(loaded.level, c.level);
    EXPECT_EQ(loaded.coins, c.coins);
    EXPECT_FALSE(loaded.tutorial) << "the members in range are kept";
    EXPECT_TRUE(loaded.unlockedWeapons.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(c.says), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("kept the file as " + path + ".corrupt"), std::string::npos) << log.lines()[0];
    std::string aside, now;
    ASSERT_TRUE(Files::ReadText(path + ".corrupt", aside));
    EXPECT_EQ(aside, c.text) << "kept byte for byte";
    ASSERT_TRUE(Files::ReadText(path, now));
    EXPECT_EQ(now, ToJson(loaded)) << "the record played is the record kept";
  }
  // A member named twice is no record of ours: which of the two would be the player's?
  TempDataFolder data;
  Files::EnsureDirectory(data.dir);
  ASSERT_TRUE(Files::WriteTextAtomic(GameManager::filePath(), R"({"level":2,"coins":5,"level":9})"));
  LogCapture log;
  EXPECT_EQ(ToJson(GameManager::Load()), ToJson(PlayerData{}));
  EXPECT_TRUE(log.Contains(R"(member "level" appears twice)"));
  EXPECT_TRUE(Files::Exists(GameManager::filePath() + ".corrupt"));
}

// Only a regular file of save size is read: a pipe would block start-up, a device would be read
// until memory runs out. Each is set aside unread, as any other file that is not a save.
TEST(SaveFile, ASaveThatIsNotASmallRegularFileIsSetAsideUnread) {
  Engine engine;  // the progress record belongs to a game world
  struct Case {
    const char* what;
    std::function<bool(const std::string& path)> make;
    const char* says;
  } cases[] = {
      {"named pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, "not a regular file"},
      {"link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; },
       "not a regular file"},
      {"more than 1 MB",
       [](const std::string& p) {
         return bool(Files::WriteTextAtomic(p, R"({"level":3})" + std::string(1024 * 1024, ' ')));
       },
       "1048576"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataFolder data;
    ASSERT_TRUE(Files::EnsureDirectory(data.dir));
    const std::string path = GameManager::filePath();
    ASSERT_TRUE(c.make(path));
    struct stat made;
    ASSERT_EQ(lstat(path.c_str(), &made), 0);
    LogCapture log;
    EXPECT_EQ(ToJson(GameManager::Load()), ToJson(PlayerData{}));
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.Contains(c.says)) << log.lines()[0];
    EXPECT_TRUE(log.Contains("moved it to " + path + ".corrupt")) << log.lines()[0];
    struct stat aside;
    ASSERT_EQ(lstat((path + ".corrupt").c_str(), &aside), 0);
    EXPECT_EQ(aside.st_ino, made.st_ino) << "the very same entry, moved";
    EXPECT_FALSE(Files::Exists(path));
  }
  // A file of exactly 1 MB is still a save.
  TempDataFolder data;
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  const std::string text = R"({"level":3})";
  ASSERT_TRUE(Files::WriteTextAtomic(GameManager::filePath(), text + std::string(1024 * 1024 - text.size(), '\n')));
  EXPECT_EQ(GameManager::Load().level, 3);
}

// A save that is a symbolic link (say, into a synced folder) stays a link: the file it points to is
// replaced, atomically, in its own folder.
TEST(SaveFile, ASaveThatIsALinkIsWrittenThroughAndStaysALink) {
  Engine engine;  // the progress record belongs to a game world
  struct Case {
    const char* what;
    const char* link;     // the link's text; "@" stands for the other folder
    const char* target;   // the file that holds the record, under the other folder
    bool targetExists;
  } cases[] = {
      {"relative link", "../other/real.dat", "real.dat", true},
      {"absolute link to a link", "@/hop", "real.dat", true},
      {"link to a file not made yet", "@/new.dat", "new.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDataFolder data;
    const std::string other = data.dir + "/../other";
    ASSERT_TRUE(Files::EnsureDirectory(data.dir));
    ASSERT_TRUE(Files::EnsureDirectory(other));
    const std::string path = GameManager::filePath(), target = other + "/" + c.target;
    std::string link = c.link;
    if (link[0] == '@') link = other + link.substr(1);
    ASSERT_EQ(symlink(link.c_str(), path.c_str()), 0);
    ASSERT_EQ(symlink("real.dat", (other + "/hop").c_str()), 0);
    if (c.targetExists) {
      ASSERT_TRUE(Files::WriteTextAtomic(target, ToJson(SavedLevelRecord(4))));
    }

    EXPECT_EQ(GameManager::Load().level, c.targetExists ? 4 : 0);
    GameManager::PlayerData().level = 5;
    ASSERT_TRUE(GameManager::Save());
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    std::string text;
    ASSERT_TRUE(Files::ReadText(target, text));
    EXPECT_EQ(text, ToJson(GameManager::PlayerData()));
    EXPECT_EQ(GameManager::Load().level, 5);
    for (const std::string& dir : {data.dir, other})
      for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST(SaveFile, NothingSetAsideIsEverReplaced) {
  Engine engine;  // the progress record belongs to a game world
  TempDataFolder data;
  const std::string path = GameManager::filePath();
  LogCapture log;
  // A save path that cannot be read at all: left there, the next save would replace it.
  ASSERT_TRUE(Files::EnsureDirectory(path));
  ASSERT_TRUE(Files::WriteTextAtomic(path + "/inside", "kept"));
  EXPECT_EQ(GameManager::Load().level, 0);
  EXPECT_TRUE(Files::Exists(path + ".corrupt/inside"));
  // Two more bad files in a row: each gets a name of its own.
  for (const char* text : {"first", "second"}) {
    ASSERT_TRUE(Files::WriteTextAtomic(path, text));
    GameManager::Load();
  }
  std::string first, second;
  ASSERT_TRUE(Files::ReadText(path + ".corrupt.2", first));
  ASSERT_TRUE(Files::ReadText(path + ".corrupt.3", second));
  EXPECT_EQ(first, "first");
  EXPECT_EQ(second, "second");
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_TRUE(log.Contains("moved it to " + path + ".corrupt.3"));
}

TEST(SaveFile, LoadingNeverWrites) {
  Engine engine;  // the progress record belongs to a game world
  TempDataFolder data;
  GameManager::Load();
  EXPECT_FALSE(Files::Exists(GameManager::filePath()));
  EXPECT_FALSE(Files::Exists(data.dir)) << "not even the folder";

  Files::EnsureDirectory(data.dir);
  const std::string partial = R"({"level":2,"unknown":true})";
  ASSERT_TRUE(Files::WriteTextAtomic(GameManager::filePath(), partial));
  EXPECT_EQ(GameManager::Load().level, 2);
  std::string text;
  Files::ReadText(GameManager::filePath(), text);
  EXPECT_EQ(text, partial);
}

TEST(SaveFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
  Engine engine;  // the progress record belongs to a game world
  TempDataFolder data;
  GameManager::PlayerData() = PlayerData{};
  GameManager::PlayerData().level = 1;
  ASSERT_TRUE(GameManager::Save());
  const std::string before = ToJson(GameManager::PlayerData());
  for (auto fault : {Files::testing::Fault::FailWrite, Files::testing::Fault::FailBeforeRename}) {
    GameManager::PlayerData().level = 2;
    Files::testing::InjectFault(fault);
    LogCapture log;
    log.ExpectError("progress not saved");
    EXPECT_FALSE(GameManager::Save());
    EXPECT_TRUE(log.Contains("error: progress not saved"));
    std::string text;
    Files::ReadText(GameManager::filePath(), text);
    EXPECT_EQ(text, before);
  }
}

}  // namespace
}  // namespace bq
