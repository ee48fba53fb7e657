// The settings file: its text, the round trip through the data folder, and a broken file.
#include <gtest/gtest.h>

#include "game/settings.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "support/file_faults.h"
#include "support/sdk_log.h"

namespace bq {
namespace {

Settings Switches(bool muted, bool shapes) {
  Settings s;
  s.muted = muted;
  s.shapes = shapes;
  return s;
}

using testing::TempDataFolder;

// Gives the whole file as one string, so that the tests can compare a settings file byte for byte
// with what was written.
std::string Read(const std::string& path) {
  std::string text;
  Files::ReadText(path, text);
  return text;
}

TEST(SettingsFile, RoundTripsThroughTheDataFolderBesideTheSave) {
  TempDataFolder data;
  Engine first;
  Engine::Scope inFirst(first);
  data.Use();
  EXPECT_EQ(GameSettings::filePath(), data.dir + "/settings.json");
  // Each value gets an engine of its own, with the data folder set again on it, so what Load
  // returns comes from the file and not from settings held by an earlier pass.
  for (Settings want : {Settings{}, Switches(true, false), Switches(false, true), Switches(true, true)}) {
    Engine engine;
    Engine::Scope in(engine);
    data.Use();
    GameSettings::Current() = want;
    ASSERT_TRUE(GameSettings::Save());
    // The file holds exactly the text of ToJson, with nothing added before or after it.
    EXPECT_EQ(Read(GameSettings::filePath()), ToJson(want));
    Settings& got = GameSettings::Load();
    EXPECT_EQ(got.muted, want.muted);
    EXPECT_EQ(got.shapes, want.shapes);
  }
  // Pins the written form itself: the order of the members and no spaces. The loop above would
  // still pass if writer and reader changed together.
  EXPECT_EQ(ToJson(Switches(true, false)), R"({"muted":true,"shapes":false})");
}

TEST(SettingsFile, MissingOrPartialMembersKeepTheirDefaultsAndUnknownOnesAreIgnored) {
  TempDataFolder data;
  Engine engine;
  data.Use();
  LogCapture log;
  EXPECT_FALSE(GameSettings::Current().muted);  // no file: defaults, nothing written
  EXPECT_FALSE(Files::Exists(GameSettings::filePath()));
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  // "shapes" is missing and "volume" is unknown. Neither makes the file broken, so "muted" is
  // still taken and nothing is logged.
  ASSERT_TRUE(Files::WriteTextAtomic(GameSettings::filePath(), R"({"muted":true,"volume":3})"));
  Settings& s = GameSettings::Load();
  EXPECT_TRUE(s.muted);
  EXPECT_FALSE(s.shapes);
  EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsFile, ABrokenFileIsSetAsideWithOneLineAndTheDefaultsAreUsed) {
  struct Case {
    std::string_view text;
    const char* reason;
  };
  // The last text needs its length spelled out, since a view made from a plain literal would end
  // at the NUL: 14 characters, the NUL and 15 more make 30.
  for (const Case& c : {Case{"{\"muted\":tru", "not valid JSON"}, Case{"[true]", "not a JSON object"},
                        Case{R"({"muted":1})", "\"muted\" has the wrong type"},
                        Case{R"({"shapes":"yes"})", "\"shapes\" has the wrong type"}, Case{"", "not valid JSON"},
                        Case{std::string_view("{\"muted\":true}\0{\"muted\":false}", 30), "a NUL byte"}}) {
    SCOPED_TRACE(c.text);
    TempDataFolder data;
    Engine engine;
    data.Use();
    LogCapture log;
    const std::string path = GameSettings::filePath();
    ASSERT_TRUE(Files::EnsureDirectory(data.dir));
    // With this name already taken, the broken file has to go to ".corrupt.2" instead of replacing
    // the earlier one.
    ASSERT_TRUE(Files::WriteTextAtomic(path + ".corrupt", "an earlier one"));
    ASSERT_TRUE(Files::WriteTextAtomic(path, c.text));

    // The first call of Current on a new engine reads the file, so the log line and the renaming
    // checked below both come from here.
    Settings& s = GameSettings::Current();
    EXPECT_FALSE(s.muted);
    EXPECT_FALSE(s.shapes);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains(c.reason)) << log.lines()[0];
    EXPECT_TRUE(log.Contains("using the defaults"));
    // Set aside beside the earlier one, which is kept; the broken text is not lost.
    EXPECT_FALSE(Files::Exists(path));
    EXPECT_EQ(Read(path + ".corrupt"), "an earlier one");
    EXPECT_EQ(Read(path + ".corrupt.2"), c.text);
    // Changing a setting then writes a good file.
    s.muted = true;
    ASSERT_TRUE(GameSettings::Save());
    EXPECT_TRUE(GameSettings::Load().muted);
  }
}

TEST(SettingsFile, AFailedWriteIsOneLineAndKeepsTheOldFile) {
  TempDataFolder data;
  Engine engine;
  data.Use();
  LogCapture log;
  log.ExpectError("settings not saved");
  GameSettings::Current().muted = true;
  ASSERT_TRUE(GameSettings::Save());
  GameSettings::Current().muted = false;
  // Placed after a good save, so there is an old file with "muted" true to keep. The fault hits
  // one write: the last Save succeeds without it being cleared.
  Files::testing::InjectFault(Files::testing::Fault::FailWrite);
  EXPECT_FALSE(GameSettings::Save());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("settings not saved"));
  EXPECT_EQ(engine.storage().Unkept(), "settings not saved: No space left on device");
  // Load replaces the unsaved false in memory with the true still in the file.
  EXPECT_TRUE(GameSettings::Load().muted);
  EXPECT_TRUE(GameSettings::Save());
  // A successful save clears the message that the failed one left in the storage.
  EXPECT_EQ(engine.storage().Unkept(), "");
}

}  // namespace
}  // namespace bq
