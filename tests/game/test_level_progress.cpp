// A level left half-way: what a restart finds of it, and the records it must not use.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/bot.h"
#include "stage/layout.h"
#include "game/level_progress.h"
#include "picture/beed.h"
#include "platform/files.h"
#include "platform/number_text.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "support/play_scene.h"
#include "ui/base_screen.h"
#include "ui/tutorial.h"
#include "ui/ui_manager.h"

namespace bq {
namespace {

namespace fs = std::filesystem;
using Hint = Tutorial::Hint;

class LevelProgressTest : public testing::PlaySceneTest {
 protected:
  std::string ProgressPath() const { return data.dir + "/" + LevelProgress::kFileName; }
  LevelProgressRecord Progress() const {
    std::string text, why;
    LevelProgressRecord r;
    EXPECT_TRUE(Files::ReadText(ProgressPath(), text)) << "no progress file";
    EXPECT_TRUE(FromJson(text, r, why)) << why << ": " << text;
    return r;
  }
  void WriteProgress(const std::string& text) const {
    Files::EnsureDirectory(data.dir);
    ASSERT_TRUE(Files::WriteTextAtomic(ProgressPath(), text));
  }
  // The data folder's files, and back to them: a process stopped dead leaves exactly what it had
  // written, without what its own shutdown would still write.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (auto& e : fs::directory_iterator(data.dir)) {
      std::string text;
      if (e.is_regular_file() && Files::ReadText(e.path().string(), text)) files[e.path().filename()] = text;
    }
    return files;
  }
  void StopDead() {
    const auto files = Folder();
    engine.reset();
    fs::remove_all(data.dir);
    Files::EnsureDirectory(data.dir);
    for (auto& [name, text] : files) Files::WriteTextAtomic(data.dir + "/" + name, text);
  }

  Tutorial& guide() { return *Root("Tutorial").GetComponent<Tutorial>(); }
  static bool Lit(Beed& b) {
    return b.numberInstance->transform().GetChild(0).gameObject().GetComponent<Image>()->color.a > 0.99f;
  }
  static bool Shown(Beed& b) { return b.GetComponent<MeshRenderer>()->enabled(); }

  // A record that fits level 0 as built now, with the first `filled` beads of its first group.
  static PlayerData SavedLevel(int level) {
    PlayerData d;
    d.level = level;
    return d;
  }
  LevelProgressRecord Fitting(int filled) {
    LevelProgressRecord r;
    r.name = level().gameObject().name.str();
    r.beads = static_cast<int>(level().beeds.size());
    char grid[17];
    std::snprintf(grid, sizeof grid, "%016" PRIx64, PictureDigest(level()));
    r.grid = grid;
    Group& first = *level().orderedGroup.front();
    for (int i = 0; i < filled; ++i) r.filled.push_back(first.findBeedById(i)->index);
    r.earned = filled;
    r.coins = static_cast<float>(filled);
    r.gauges.assign(GameManager::Instance()->boxes.size(), 0);
    r.locks.assign(GameManager::Instance()->boxes.size(), false);
    r.guide.assign(3, false);
    return r;
  }
};

TEST_F(LevelProgressTest, ALevelStoppedDeadComesBackAsItWasAndEndsWhole) {
  Load();
  Play();
  ASSERT_FALSE(fs::exists(ProgressPath())) << "nothing done yet, nothing kept";
  // Ids, not groups: the groups go with their world. g2 is the smallest group, under ten beads.
  const int g1 = level().orderedGroup[0]->id;
  int g2 = g1;
  for (auto& g : level().orderedGroup)
    if (g->totalBeeds() < group(g2).totalBeeds()) g2 = g->id;
  ASSERT_LT(group(g2).totalBeeds(), 10);
  StopAt(box(g1).transform().position());
  StopAt(Layout::kDeliveryPoint);
  ASSERT_EQ(level().fillOrder.size(), 10u);
  EXPECT_EQ(Progress().filled, level().fillOrder) << "kept once the throw's balls had landed";
  // A throw that fills its group leaves balls over: the boxes stay locked for them.
  StopAt(box(g2).transform().position());
  StopAt(Layout::kDeliveryPoint);
  const int leftOver = player().beedsHolding;
  ASSERT_GT(leftOver, 0);
  const LevelProgressRecord kept = Progress();
  EXPECT_EQ(kept.filled, level().fillOrder);
  StopDead();

  Load();
  EXPECT_EQ(level().fillOrder, kept.filled);
  EXPECT_EQ(level().beedsPasted(), static_cast<float>(kept.filled.size()));
  Step();  // the beads' first frame
  for (size_t i = 0; i < level().beeds.size(); ++i) {
    Beed& b = *level().beeds[i];
    const bool filled = std::find(kept.filled.begin(), kept.filled.end(), static_cast<int>(i)) != kept.filled.end();
    EXPECT_EQ(Shown(b), filled) << "bead " << i;
    EXPECT_EQ(b.numberInstance->activeSelf(), !filled) << "bead " << i;
  }
  EXPECT_EQ(group(g1).beedsRevealed, 10);
  EXPECT_TRUE(group(g2).IsCompleted());
  // The balls carried are back in their box: nothing on the character, so no box is locked for
  // them and no group is singled out on the picture.
  EXPECT_EQ(player().beedsHolding, 0);
  EXPECT_TRUE(player().collectedBalls.empty());
  EXPECT_EQ(LockedBoxes(), 0);
  EXPECT_EQ(player().groupIndex, g2);
  EXPECT_TRUE(Lit(*group(g1).findBeedById(group(g1).beedsRevealed)));
  EXPECT_EQ(box(g1).progress(), 10);
  EXPECT_EQ(box(g1).percentTxt->text, FormatText("{0}%", FormatNumber(1000.0 / group(g1).totalBeeds(), "00")));
  EXPECT_EQ(box(g2).percentTxt->text, "100%");
  EXPECT_EQ(GameManager::PlayerData().coins, static_cast<float>(kept.filled.size()));
  EXPECT_EQ(GameManager::UI()->coinsTxt->text, FormatNumber(static_cast<double>(kept.filled.size()), "0000"));
  EXPECT_TRUE(guide().Done(Hint::BOX));
  EXPECT_TRUE(guide().Done(Hint::PICTURE));
  EXPECT_FALSE(guide().Done(Hint::BIN));
  EXPECT_EQ(player().trips, 2);

  // The bin unlocks the boxes (kept at once); then a throw stopped with balls in the air.
  Play();
  Place(Layout::kLane);
  StopAt(Layout::kBinCentre);
  ASSERT_EQ(LockedBoxes(), 0);
  EXPECT_EQ(Progress().locks, std::vector<bool>(GameManager::Instance()->boxes.size(), false));
  StopAt(box(g1).transform().position());
  Place(Layout::kDeliveryPoint);
  player().OnWalkStopped();
  ASSERT_TRUE(StepUntil([&] { return level().fillOrder.size() > kept.filled.size(); }));
  ASSERT_GT(static_cast<size_t>(level().beedsPasted()), level().fillOrder.size()) << "no ball left in flight";
  const LevelProgressRecord kept2 = Progress();
  StopDead();
  Load();
  EXPECT_EQ(level().fillOrder, kept2.filled) << "beads whose balls were in the air are not filled";
  EXPECT_EQ(kept2.filled, kept.filled);
  EXPECT_EQ(player().beedsHolding, 0);

  // Played to the end from there: the level's every bead and coin, and no record left.
  Bot bot;
  for (int i = 0; i < 60 * 300 && !bot.readyForNext(); ++i) {
    bot.Tick();
    engine->Frame(1.0 / 60);
  }
  ASSERT_TRUE(bot.readyForNext()) << "the resumed level was not finished in 300 s of game time";
  std::string text, why;
  PlayerData saved;
  ASSERT_TRUE(Files::ReadText(GameManager::filePath(), text));
  ASSERT_TRUE(FromJson(text, saved, why)) << why;
  EXPECT_EQ(saved.level, 1);
  EXPECT_EQ(saved.coins, level().totalBeeds());
  EXPECT_EQ(text, ToJson(saved)) << "the save keeps its own format";
  EXPECT_FALSE(fs::exists(ProgressPath()));
  // The whole picture replays in the order it was filled, across the restarts.
  EXPECT_EQ(level().fillOrder.size(), level().beeds.size());
  EXPECT_TRUE(std::equal(kept.filled.begin(), kept.filled.end(), level().fillOrder.begin()));
}

TEST_F(LevelProgressTest, ARecordThatIsBrokenForeignOrStaleLeavesTheLevelFresh) {
  Load();
  const LevelProgressRecord fits = Fitting(3);
  auto with = [&](auto change) {
    LevelProgressRecord r = fits;
    change(r);
    return ToJson(r);
  };
  std::string missing = ToJson(fits);
  missing.replace(missing.find("\"trips\""), 7, "\"tripz\"");
  struct Case {
    const char* what;
    std::string text;
    const char* line;  // the warning it gives; empty for none
    bool setAside;
  } cases[] = {
      {"not JSON", "{\"level\":0,", "is not a level progress file (not valid JSON)", true},
      {"a member missing", missing, "(member \"trips\" is missing)", true},
      {"a negative count", with([](auto& r) { r.earned = -1; }), "member \"earned\" is -1, not 0 to", true},
      {"trips that would overflow", with([](auto& r) { r.trips = 2147483647; }), "member \"trips\" is 2147483647", true},
      {"coins no game reaches", with([](auto& r) { r.coins = 3e38f; }), "member \"coins\" is ", true},
      {"seconds no game reaches", with([](auto& r) { r.seconds = 3e38; }), "member \"seconds\" is ", true},
      {"a member named twice", "{\"trips\":1," + ToJson(fits).substr(1), "member \"trips\" appears twice", true},
      {"a bead out of its group's order", with([](auto& r) { std::swap(r.filled[0], r.filled[1]); }),
       "is not the next bead of group 1 to fill", true},
      {"a bead twice", with([](auto& r) { r.filled[2] = r.filled[1]; }), "is not the next bead", true},
      {"a bead past the picture", with([](auto& r) { r.filled.push_back(100000); }), "is not a bead of this picture",
       true},
      {"every bead filled", with([&](auto& r) { r.filled.assign(level().beeds.size(), 0); }), "every bead", true},
      {"boxes of another play area", with([](auto& r) { r.locks.pop_back(); }), "locks for", true},
      {"another level", with([](auto& r) { r.level = 3; }), "", false},
      {"another level at this number (a test level)", with([](auto& r) { r.name = "Heart"; }), "", false},
      {"an imported picture's", with([](auto& r) { r.picture = "cat"; }), "", false},
      {"an edited level file", with([](auto& r) { r.grid = "0123456789abcdef"; }), "another version of", false},
      {"a level file with another bead count", with([](auto& r) { r.beads += 1; }), "another version of", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data.dir);
    WriteProgress(c.text);
    LogCapture caseLog;
    Load();
    EXPECT_TRUE(level().fillOrder.empty());
    EXPECT_EQ(level().orderedGroup.front()->beedsRevealed, 0);
    EXPECT_EQ(GameManager::PlayerData().coins, 0);
    std::vector<std::string> warnings;
    for (auto& l : caseLog.lines())
      if (l.rfind("warning: ", 0) == 0 || l.rfind("error: ", 0) == 0) warnings.push_back(l);
    if (*c.line) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.line), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    // Set aside whole, never deleted; anything else is left for the level it belongs to.
    std::string text;
    EXPECT_EQ(fs::exists(ProgressPath()), !c.setAside);
    EXPECT_TRUE(Files::ReadText(c.setAside ? ProgressPath() + ".corrupt" : ProgressPath(), text));
    EXPECT_EQ(text, c.text);
  }

  // A record of a level the save has gone past is removed: its completion was cut off.
  fs::remove_all(data.dir);
  WriteProgress(ToJson(fits));
  ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/" + GameManager::kFileName, ToJson(SavedLevel(1))));
  Load();
  EXPECT_FALSE(fs::exists(ProgressPath()));

  // The fitting record itself resumes, and --clear-save removes it with the save.
  fs::remove_all(data.dir);
  WriteProgress(ToJson(fits));
  Load();
  EXPECT_EQ(level().fillOrder, fits.filled);
  Load(-1, [] { Startup().clearAll = true; });
  EXPECT_TRUE(level().fillOrder.empty());
  EXPECT_FALSE(fs::exists(ProgressPath()));
}

TEST_F(LevelProgressTest, APicturesRecordBelongsToThePictureWhateverTheSavedLevel) {
  Files::EnsureDirectory(data.dir + "/levels");
  ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/levels/dots.txt",
                                     "name dots\ngroup A 200 30 30 a\ngroup B 30 30 200 b\ngrid\nAAAA\nBBBB\n"));
  PlayerData d;
  d.level = 4;
  d.coins = 100;
  ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/" + GameManager::kFileName, ToJson(d)));  // before its world exists
  Load(-1, [] { Startup().picture = "dots"; });
  LevelProgressRecord r = Fitting(2);
  r.picture = "dots";
  r.level = 2;  // played before two levels of the rotation
  r.coins = 40;
  WriteProgress(ToJson(r));

  // The rotation's level leaves it alone; the picture takes it, and the coins earned since stay.
  Load();
  EXPECT_TRUE(level().fillOrder.empty());
  EXPECT_TRUE(fs::exists(ProgressPath()));
  Load(-1, [] { Startup().picture = "dots"; });
  EXPECT_EQ(level().fillOrder, r.filled);
  EXPECT_EQ(GameManager::PlayerData().coins, 100);
  EXPECT_EQ(GameManager::PlayerData().level, 4);
  // Kept there before each picture had its own file: it has moved to the picture's.
  EXPECT_FALSE(fs::exists(ProgressPath()));
  EXPECT_TRUE(fs::exists(data.dir + "/" + LevelProgress::FileNameFor("dots")));
}

// The rotation's level and two pictures, each left half-way in turn: each comes back as it was
// left, whatever was played between; a fresh start (--clear-save) removes them all.
TEST_F(LevelProgressTest, EachLevelAndPictureKeepsItsOwnHalfWayProgress) {
  Files::EnsureDirectory(data.dir + "/levels");
  for (const char* name : {"dots", "bars"})
    ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/levels/" + std::string(name) + ".txt",
                                       "name " + std::string(name) + "\ngroup A 200 30 30 a\ngroup B 30 30 200 b\n"
                                       "grid\nAAAAAAAA\nAAAAAAAA\nBBBBBBBB\nBBBBBBBB\n"));
  std::map<std::string, std::vector<int>> left;
  for (const std::string picture : {"", "dots", "bars"}) {
    SCOPED_TRACE("played: '" + picture + "'");
    Load(-1, [&] { Startup().picture = picture; });
    Play();
    StopAt(box(level().orderedGroup[0]->id).transform().position());
    StopAt(pictureArea().transform().GetChild(0).position());
    ASSERT_FALSE(level().fillOrder.empty());
    left[picture] = level().fillOrder;
  }
  EXPECT_NE(LevelProgress::FileNameFor("dots"), LevelProgress::FileNameFor("bars"));
  for (const std::string picture : {"bars", "", "dots"}) {
    SCOPED_TRACE("resumed: '" + picture + "'");
    Load(-1, [&] { Startup().picture = picture; });
    EXPECT_EQ(level().fillOrder, left[picture]);
  }
  Load(-1, [] { Startup().clearAll = true; });
  Load(-1, [] { Startup().clearAll = false; });
  for (const std::string picture : {"", "dots", "bars"})
    EXPECT_FALSE(fs::exists(data.dir + "/" + LevelProgress::FileNameFor(picture))) << picture;
}

}  // namespace
}  // namespace bq
