// Start-up of "Main" as the game runs it: the saved progress, the level
// choice round the rotation, box binding, the menu, the end of a level and
// the next start-up; and the levels that cannot be built.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <stdexcept>

#include "analytics/ga.h"
#include "content/level_template.h"
#include "support/analytics_sdk_fake.h"
#include "platform/json.h"
#include "platform/particles.h"
#include "platform/resources.h"
#include "support/main_scene_fixture.h"
#include "game/game_state.h"

namespace bq {
namespace {

using testing::MainSceneTest;
using Screen = UIManager::Screen;

// Runs the main scene with a recording analytics back end in place of the default one, so that
// tests can ask which level events were sent. The fake lives as long as the fixture, so it also
// collects events across scene reloads within one test.
class StartupTest : public MainSceneTest {
 protected:
  FakeAnalyticsSdk analytics;
  void SetUp() override {
    MainSceneTest::SetUp();
    SetAnalytics(&analytics);
  }
  void TearDown() override {
    // Taken out before the scene is torn down and before the fake is destroyed with the fixture,
    // so no pointer to it is left behind.
    SetAnalytics(nullptr);
    MainSceneTest::TearDown();
  }
  // The texts of the progression events with this status, in the order they were sent, such as
  // "Level-12-Parrot".
  std::vector<std::string> Progressions(ProgressionStatus status) const {
    std::vector<std::string> out;
    for (auto& c : analytics.CallsOf("progression"))
      if (c.status == status) out.push_back(c.text);
    return out;
  }
};

// Box k (from 1) is bound to group k while there are groups; the rest are hidden and unbound.
void ExpectBoxesBound(int groups) {
  auto& boxes = GameManager::Instance()->boxes;
  ASSERT_EQ(boxes.size(), 8u);
  for (int k = 1; k <= 8; ++k) {
    // Box numbers and group ids start at 1, the array at 0.
    Box& box = *boxes[static_cast<size_t>(k - 1)];
    SCOPED_TRACE("box " + std::to_string(k));
    if (k > groups) {
      EXPECT_FALSE(box.gameObject().activeSelf());
      EXPECT_EQ(box.id(), 0);
      // An unbound box has id 0, so looking for its position number finds nothing, though the box
      // is still in the array.
      EXPECT_EQ(GameManager::FindBox(k), nullptr);
      continue;
    }
    Group* g = GameManager::GetGroup(k);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(box.gameObject().activeSelf());
    EXPECT_EQ(box.id(), k);
    EXPECT_EQ(box.count(), g->totalBeeds());
    EXPECT_EQ(box.GetColor(), g->color);
    EXPECT_EQ(box.skin->material.color, g->color);
    EXPECT_EQ(box.numberTxt->text, std::to_string(k));
    EXPECT_FALSE(box.IsLocked());
    EXPECT_FALSE(box.lockImg->gameObject().activeSelf());
    EXPECT_EQ(GameManager::FindBox(k), &box);
  }
}

TEST_F(StartupTest, FirstStartWithoutASaveShowsLevelOneAndTheMenu) {
  LoadMain();
  EXPECT_TRUE(GameState::Current().startupError.empty()) << GameState::Current().startupError;
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);
  EXPECT_EQ(LevelLabel(), "LEVEL 1");
  EXPECT_EQ(CoinLabel(), "0000");
  EXPECT_EQ(LevelName(), "Mushroom");  // catalogue entry 0
  ExpectBoxesBound(3);
  EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::MENU_PANEL});
  EXPECT_EQ(GameManager::UI()->screens.size(), 4u);
  // Loading the scene sets the tween defaults for the engine: fixed updates that ignore the time
  // scale.
  EXPECT_EQ(Tweens::defaults().update, TweenUpdate::Fixed);
  EXPECT_TRUE(Tweens::defaults().ignoreTimeScale);
  // Loading never writes: there is no file until progress is made.
  Step(5);
  EXPECT_FALSE(Files::Exists(GameManager::filePath()));
}

TEST_F(StartupTest, AnUnreadableSaveStartsANewRecordAndIsKept) {
  Files::EnsureDirectory(data.dir);
  // JSON cut off in the middle, as a half-written save would be.
  Files::WriteTextAtomic(GameManager::filePath(), "{\"level\": 7, \"coins\": ");
  LogCapture log;
  LoadMain();
  EXPECT_EQ(LevelLabel(), "LEVEL 1");
  EXPECT_EQ(LevelName(), "Mushroom");
  EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::MENU_PANEL});
  EXPECT_TRUE(log.Contains("warning: " + GameManager::filePath() + " is not a save file"));
  EXPECT_TRUE(Files::Exists(GameManager::filePath() + ".corrupt"));
  // The bad file was moved, not copied, and loading wrote no new one in its place.
  EXPECT_FALSE(Files::Exists(GameManager::filePath()));
}

TEST_F(StartupTest, SavedLevelPicksTheEntryRoundTheRotation) {
  // The catalogue has 13 entries and the entry is the saved level modulo 13: 12 gives the last, 13
  // gives entry 0 again, and 25 gives 12. The label is the saved level plus one and does not wrap.
  struct Case {
    int saved;
    const char* label;
    const char* entry;
    int groups;
  } cases[] = {
      {0, "LEVEL 1", "Mushroom", 3},
      {12, "LEVEL 13", "Parrot", 8},
      {13, "LEVEL 14", "Mushroom", 3},
      {25, "LEVEL 26", "Parrot", 8},
  };
  LogCapture quiet;  // each load brings analytics copies that warn
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    PlayerData d = SavedLevel(c.saved);
    d.coins = 12345;
    WriteSave(d);
    LoadMain();
    EXPECT_EQ(LevelLabel(), c.label);
    EXPECT_EQ(LevelName(), c.entry);
    // Four digits is the least width, as in "0000" for no coins; a longer number is shown whole.
    EXPECT_EQ(CoinLabel(), "12345");
    ExpectBoxesBound(c.groups);
  }
}

TEST_F(StartupTest, CompletingTheLastLevelSavesAndTheNextStartUpWrapsToTheFirst) {
  WriteSave(SavedLevel(12));
  LoadMain();
  ASSERT_EQ(LevelName(), "Parrot");
  // A tap on the menu starts the level and swaps the menu for the play panel.
  Tap();
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
  EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::GAME_PLAY_PANEL});

  GameManager::GameOver(true);
  // GameOver leaves the status at STARTED; only the reload brings back NOT_STARTED.
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
  EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::LEVEL_COMPLETE_PANEL});
  EXPECT_TRUE(GameManager::Instance()->confettiPS->isPlaying());
  // Events carry the saved number of the level just played, 12, while the label showed 13 and the
  // save already holds 13.
  EXPECT_EQ(Progressions(ProgressionStatus::Complete), std::vector<std::string>{"Level-12-Parrot"});
  EXPECT_EQ(analytics.CallsOf("progression").back().score, 100);
  PlayerData saved;
  std::string why;
  ASSERT_TRUE(FromJson(SaveText(), saved, why)) << why;
  EXPECT_EQ(saved.level, 13);

  // The screen's next button reloads "Main" at the end of the frame.
  LogCapture quiet;
  auto* panel = static_cast<LevelCompletePanel*>(GameManager::UI()->FindByScreen(Screen::LEVEL_COMPLETE_PANEL));
  Button* next = panel->gameObject().GetComponentInChildren<Button>();
  ASSERT_NE(next, nullptr);
  // Click only asks for the reload. The new scene is there after the Step.
  next->Click();
  Step();
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);
  EXPECT_EQ(LevelLabel(), "LEVEL 14");
  EXPECT_EQ(LevelName(), "Mushroom");
  ExpectBoxesBound(3);
  EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::MENU_PANEL});
  Tap();
  // The fake outlived the reload, so both starts are in its list.
  EXPECT_EQ(Progressions(ProgressionStatus::Start), (std::vector<std::string>{"Level-12-Parrot", "Level-13-Mushroom"}));
}

// The last level number a save can hold: shown as such, played, and kept when completed, since
// advancing past it would write a record the next start-up refuses.
TEST_F(StartupTest, TheLastLevelNumberIsShownAndNeverAdvancedPast) {
  struct Case {
    int saved;
    const char* label;
    int after;  // the saved level after completing it
    bool warns;
  } cases[] = {
      {INT_MAX - 1, "LEVEL 2147483647", INT_MAX, false},
      {INT_MAX, "LEVEL 2147483648", INT_MAX, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    PlayerData d = SavedLevel(c.saved);
    d.coins = 7;
    WriteSave(d);
    LogCapture log;
    LoadMain();
    ASSERT_TRUE(GameState::Current().startupError.empty()) << GameState::Current().startupError;
    EXPECT_EQ(LevelLabel(), c.label);
    // 13 times 165191049 is 2147483637, which leaves 10 for INT_MAX and 9 for the level before it.
    EXPECT_EQ(LevelName(), c.saved == INT_MAX ? "Owl" : "Butterfly");  // entries 10 and 9
    Tap();
    GameManager::GameOver(true);
    EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::LEVEL_COMPLETE_PANEL});
    PlayerData saved;
    std::string why;
    ASSERT_TRUE(FromJson(SaveText(), saved, why)) << why;
    EXPECT_EQ(saved.level, c.after);
    EXPECT_EQ(saved.coins, 7);
    std::vector<std::string> warnings;
    for (auto& line : log.lines())
      if (line.find("cannot advance") != std::string::npos) warnings.push_back(line);
    ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u) << ::testing::PrintToString(log.lines());
    if (c.warns) {
      // The warning names the level as the player sees it, not the saved number.
      EXPECT_NE(warnings[0].find("level 2147483648"), std::string::npos) << warnings[0];
    }
    // The record written loads again.
    Reload();
    EXPECT_TRUE(GameState::Current().startupError.empty()) << GameState::Current().startupError;
    // Both cases end with INT_MAX in the save, so both show the same label after the reload.
    EXPECT_EQ(LevelLabel(), "LEVEL 2147483648");
  }
}

// A start-up cut short by an exception says why, so the program can stop instead of waiting
// for a level that was never built.
TEST_F(StartupTest, AnExceptionDuringStartUpIsTheStartUpError) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    const char* says;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, "bad_alloc"},
      {"runtime error", [] { throw std::runtime_error("the disk vanished"); }, "the disk vanished"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSave(SavedLevel(1));
    const std::string before = SaveText();
    // Takes the place of the real level loader, so the exception comes up from the middle of
    // start-up. The return is never reached and only gives the lambda its result.
    Resources::RegisterLoader("Levels", [&](const std::string&, std::string&) -> GameObject* {
      c.raise();
      return nullptr;
    });
    LogCapture log;
    log.ExpectError("start-up failed: ");
    LoadMain();
    EXPECT_NE(GameState::Current().startupError.find(c.says), std::string::npos) << GameState::Current().startupError;
    std::vector<std::string> errors;
    // Warnings may appear beside it, but there must be exactly one error line, and it must be the
    // text kept in startupError.
    for (auto& line : log.lines())
      if (line.rfind("error: ", 0) == 0) errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(errors[0], "error: " + GameState::Current().startupError);
    EXPECT_EQ(SaveText(), before);
  }
  // Puts the real level loader back, to show that the next start-up clears the error.
  RegisterContent();
  LogCapture quiet;
  LoadMain();
  EXPECT_TRUE(GameState::Current().startupError.empty()) << GameState::Current().startupError;
}

TEST_F(StartupTest, AfterGameOverAMenuTapCannotStartTheLevelAgain) {
  LoadMain();
  Tap();
  GameManager::GameOver(true);
  // Brings the menu back without a reload, so the tap below lands on it while the level has
  // already been started. The one start event is from the first tap.
  GameManager::UI()->SwitchScreen(Screen::MENU_PANEL);
  Tap();
  EXPECT_EQ(Progressions(ProgressionStatus::Start).size(), 1u);
}

TEST_F(StartupTest, TestModeBuildsItsEntryWhateverTheSave) {
  Startup().testMode = true;
  // Counted from 0 like the saved level: 0 is Mushroom, 2 is Apple and 3 is Fish.
  Startup().testLevel = 3;
  WriteSave(SavedLevel(7));
  LoadMain();
  EXPECT_EQ(LevelName(), "Fish");
  EXPECT_EQ(LevelLabel(), "LEVEL 8");  // the label follows the save, not the test level
  // Completing a test level still advances the save, from 7 to 8, so the label moves on while the
  // entry stays.
  GameManager::GameOver(true);
  LogCapture quiet;
  Reload();
  EXPECT_EQ(LevelName(), "Fish");
  EXPECT_EQ(LevelLabel(), "LEVEL 9");
}

TEST_F(StartupTest, ClearAllDeletesTheSaveAtEveryStartUp) {
  Startup().clearAll = true;
  WriteSave(SavedLevel(5));
  LoadMain();
  EXPECT_EQ(LevelLabel(), "LEVEL 1");
  EXPECT_FALSE(Files::Exists(GameManager::filePath()));
  // The save written here lasts only until the reload, which deletes it again and starts from
  // level one.
  GameManager::GameOver(true);
  EXPECT_TRUE(Files::Exists(GameManager::filePath())) << "completion still saves";
  LogCapture quiet;
  Reload();
  EXPECT_EQ(LevelLabel(), "LEVEL 1");
  EXPECT_FALSE(Files::Exists(GameManager::filePath()));
}

TEST_F(StartupTest, FailureShowsTheFailedScreenAndKeepsTheRecord) {
  WriteSave(SavedLevel(2));
  const std::string before = SaveText();
  LoadMain();
  Tap();
  GameManager::GameOver(false);
  EXPECT_EQ(ShownScreens(), std::vector<Screen>{Screen::LEVEL_FAILED_PANEL});
  EXPECT_EQ(Progressions(ProgressionStatus::Fail), std::vector<std::string>{"Level-2-Apple"});
  // A failed level writes nothing: the file is the same text as before the load.
  EXPECT_EQ(SaveText(), before);
  LogCapture quiet;
  // Retry reloads the scene at the end of the frame, and with the save unchanged the same level
  // comes back.
  static_cast<LevelFailedPanel*>(GameManager::UI()->FindByScreen(Screen::LEVEL_FAILED_PANEL))->OnClickRetry();
  Step();
  EXPECT_EQ(LevelLabel(), "LEVEL 3");
  EXPECT_EQ(LevelName(), "Apple");
}

TEST_F(StartupTest, BoxLocking) {
  LoadMain();  // Mushroom: boxes 1..3 bound, the rest unbound and hidden
  Box* b2 = GameManager::FindBox(2);
  // LockAllBoxesButThis leaves the named box as it is and does not unlock it. Box 2 is locked
  // beforehand, so all eight end up locked; after UnLockBoxes the same call leaves it open.
  b2->UpdateLock(true);
  GameManager::LockAllBoxesButThis(2);
  for (auto& b : GameManager::Instance()->boxes) EXPECT_TRUE(b->IsLocked()) << b->gameObject().name;
  GameManager::UnLockBoxes();
  GameManager::LockAllBoxesButThis(2);
  EXPECT_TRUE(GameManager::FindBox(1)->IsLocked());
  EXPECT_FALSE(b2->IsLocked());
  EXPECT_TRUE(GameManager::FindBox(3)->lockImg->gameObject().activeSelf());
  EXPECT_TRUE(GameManager::Instance()->boxes[5]->IsLocked()) << "unbound boxes lock too";
}

TEST_F(StartupTest, ALevelThatCannotBeBuiltIsOneClearErrorAndLeavesTheSaveAlone) {
  const std::string good = "name Good\ngroup A 10 20 30 a\ngrid\nAA\n";
  // The catalogue names four levels but only two have files. "Broken" has a colour value of 300 on
  // its second line, which is the place and the range the error must name.
  testing::TempAssetsFolder assets({{"Good", good}, {"Broken", "name Broken\ngroup A 10 20 300 a\ngrid\nAA\n"}},
                                   {"Good", "Nowhere", "Broken", "Bare"});
  // A template that the loader hands over but that carries no picture.
  Resources::RegisterLoader("Levels", [](const std::string& name, std::string& error) -> GameObject* {
    if (name == "Bare") return &CreateTemplate("Bare");
    return LoadLevelTemplate(name, error);
  });
  struct Case {
    int saved;
    std::vector<std::string> says;
  } cases[] = {
      {5, {"level 5", "\"Levels/Nowhere\""}},  // past the catalogue's end: wraps to entry 1
      {1, {"level 1", "\"Levels/Nowhere\""}},
      {2, {"level 2", "\"Levels/Broken\"", "Broken.txt:2:", "0..255"}},
      {3, {"level 3", "\"Levels/Bare\"", "no Level"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    WriteSave(SavedLevel(c.saved));
    const std::string before = SaveText();
    LogCapture log;
    log.ExpectError("cannot build level " + std::to_string(c.saved));
    LoadMain();
    // Further frames must not log the error again or start a level.
    Step(3);
    std::vector<std::string> errors;
    for (auto& line : log.lines())
      if (line.rfind("error: ", 0) == 0) errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(errors[0], "error: " + GameState::Current().startupError);
    for (auto& s : c.says) EXPECT_NE(GameState::Current().startupError.find(s), std::string::npos) << GameState::Current().startupError;
    EXPECT_EQ(GameManager::Level(), nullptr);
    EXPECT_TRUE(ShownScreens().empty());
    EXPECT_EQ(SaveText(), before);
    // The save itself is readable, so a level that cannot be built must not have it set aside as
    // corrupt.
    EXPECT_FALSE(Files::Exists(GameManager::filePath() + ".corrupt"));
  }
  // The next start-up that can build its level clears the error.
  WriteSave(SavedLevel(0));
  LogCapture quiet;
  LoadMain();
  EXPECT_TRUE(GameState::Current().startupError.empty());
  EXPECT_EQ(LevelName(), "Good");
  // "Good" has a single group, so one box is bound and seven are hidden.
  ExpectBoxesBound(1);
}

// The default analytics back end, through the game's own path: a menu tap
// starts the level, completion reports it, and the reloaded copy of the
// wrapper sends nothing of its own.
TEST_F(StartupTest, LevelEventsReachTheAnalyticsLog) {
  // Removes the fixture's fake before the scene loads, so the default back end gets the events and
  // writes them to the records read below.
  SetAnalytics(nullptr);
  Startup().testMode = true;
  Startup().testLevel = 1;  // the catalogue's "Heart"
  WriteSave(SavedLevel(4));
  LoadMain();
  ASSERT_EQ(LevelName(), "Heart");
  GA* ga = GA::Instance().get();
  Tap();
  GameManager::GameOver(true);
  LogCapture quiet;
  Reload();
  Step();
  // The scene brings another copy of the wrapper on reload, but the first one remains the
  // instance. That is why the list below has a single "initialize".
  EXPECT_EQ(GA::Instance().get(), ga);
  Tap();

  std::vector<Json> events;
  // Other SDKs may write to the same records, so only the analytics ones are compared, in full and
  // in order.
  for (Json& r : data.Records())
    if (r.value("sdk", "") == "analytics") events.push_back(r);
  // The number follows the save, 4 and then 5 after completion, while the name stays that of the
  // test entry.
  EXPECT_EQ(events, (std::vector<Json>{
      Json::parse(R"({"sdk":"analytics","event":"initialize"})"),
      Json::parse(R"({"sdk":"analytics","event":"progression","status":"start","progression":"Level-4-Heart"})"),
      Json::parse(R"({"sdk":"analytics","event":"progression","status":"complete","progression":"Level-4-Heart",
                      "score":100})"),
      Json::parse(R"({"sdk":"analytics","event":"progression","status":"start","progression":"Level-5-Heart"})"),
  }));
}

TEST_F(StartupTest, WithoutTheAnalyticsWrapperTheLevelStillRuns) {
  LoadMain();
  // The wrapper is gone only after the Step, so the log capture starts after it.
  Destroy(&GA::Instance()->gameObject());
  Step();
  LogCapture log;
  Tap();
  GameManager::GameOver(true);
  EXPECT_EQ(GameManager::status(), GameManager::Status::STARTED);
  EXPECT_TRUE(analytics.CallsOf("progression").empty());
  // One warning for the start and one for the completion. Neither stops the level from being
  // counted: the saved level goes from 0 to 1.
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.Contains("warning: no analytics wrapper"));
  EXPECT_EQ(GameManager::PlayerData().level, 1);
}

}  // namespace
}  // namespace bq
