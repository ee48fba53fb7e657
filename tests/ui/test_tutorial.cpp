// The guided first level: which hint shows when, where the hand points, the glowing box, and
// the save's `tutorial` that ends the guide for good until the save is cleared.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/bot.h"
#include "stage/layout.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/render.h"
#include "support/play_scene.h"
#include "ui/base_screen.h"
#include "ui/tutorial.h"
#include "ui/ui_manager.h"

namespace bq {
namespace {

using Hint = Tutorial::Hint;

class TutorialTest : public testing::PlaySceneTest {
 protected:
  void TearDown() override {
    Screen::SetSize(540, 960);
    PlaySceneTest::TearDown();
  }
  Tutorial& guide() { return *Root("Tutorial").GetComponent<Tutorial>(); }
  UIManager& ui() { return *GameManager::UI(); }
  // What the player sees of the guide: the hint, or NONE when text and hand are both hidden.
  Hint Seen() {
    const bool text = ui().tutorialTxt->gameObject().activeSelf();
    const bool hand = ui().handIcon->gameObject().activeSelf();
    EXPECT_EQ(text, hand) << "the text and the hand show together";
    if (!text) return Hint::NONE;
    for (Hint h : {Hint::BOX, Hint::PICTURE, Hint::BIN})
      if (ui().tutorialTxt->text == Tutorial::HintText(h)) return h;
    ADD_FAILURE() << "unknown hint text \"" << ui().tutorialTxt->text << "\"";
    return Hint::NONE;
  }
  static PlayerData Saved() {
    std::string text, why;
    PlayerData d;
    EXPECT_TRUE(Files::ReadText(GameManager::filePath(), text)) << "no save file";
    EXPECT_TRUE(FromJson(text, d, why)) << why;
    return d;
  }
  Vector3 HandOnScreen() { return ui().handIcon->transform().position(); }
  static Vector3 ToScreen(Vector3 world) { return Camera::main()->WorldToScreenPoint(world); }
};

TEST_F(TutorialTest, AScriptedWalkShowsEachMoveOnceThenSavesTheGuideAsDone) {
  ASSERT_FALSE(Files::Exists(data.dir + "/" + GameManager::kFileName));
  Load();
  ASSERT_EQ(level().gameObject().name, CatalogueAsset().FindLevel(0)->name);
  Step(5);
  ASSERT_TRUE(guide().active());
  EXPECT_EQ(Seen(), Hint::NONE) << "nothing over the menu";

  // 1. The box to pick from glows, and the hand points at it.
  Box& first = box(level().orderedGroup.front()->id);
  const Vector3 restScale = first.skin->transform().localScale();
  Play();
  EXPECT_EQ(Seen(), Hint::BOX);
  ASSERT_EQ(guide().glowingBox(), &first);
  bool pulsed = false;
  for (int i = 0; i < 50; ++i, Step()) pulsed = pulsed || first.skin->material.color != first.GetColor();
  EXPECT_TRUE(pulsed) << "the box never glowed";

  // Collecting: no hint while the balls come; then the box is as its binding painted it.
  StopAt(first.transform().position());
  ASSERT_EQ(player().beedsHolding, 10);
  EXPECT_TRUE(guide().Done(Hint::BOX));
  EXPECT_EQ(guide().glowingBox(), nullptr);
  EXPECT_EQ(first.skin->material.color, first.GetColor());
  EXPECT_EQ(first.skin->transform().localScale(), restScale);

  // 2. Onto the picture; all ten fit, so no leftovers and no further hint.
  EXPECT_EQ(Seen(), Hint::PICTURE);
  StopAt(Layout::kDeliveryPoint);
  EXPECT_TRUE(guide().Done(Hint::PICTURE));
  EXPECT_EQ(player().beedsHolding, 0);
  EXPECT_EQ(Seen(), Hint::NONE) << "the first hint has gone for good";

  // 3. The smallest group takes fewer than ten: its leftovers go to the bin.
  int smallest = level().orderedGroup.front()->id;
  for (auto& g : level().orderedGroup)
    if (g->totalBeeds() < group(smallest).totalBeeds()) smallest = g->id;
  ASSERT_LT(group(smallest).totalBeeds(), 10);
  StopAt(box(smallest).transform().position());
  EXPECT_EQ(Seen(), Hint::NONE) << "the picture hint has gone for good";
  StopAt(Layout::kDeliveryPoint);
  ASSERT_GT(player().beedsHolding, 0);
  EXPECT_EQ(Seen(), Hint::BIN);
  EXPECT_TRUE(GameManager::PlayerData().tutorial) << "one move is left";
  // Step out of the picture first: the drain needs the bin's zone.
  Place(Layout::kLane);
  StopAt(Layout::kBinCentre);
  EXPECT_EQ(player().beedsHolding, 0);
  EXPECT_EQ(Seen(), Hint::NONE);
  EXPECT_FALSE(guide().active());
  EXPECT_FALSE(GameManager::PlayerData().tutorial);
  EXPECT_FALSE(Saved().tutorial);
  EXPECT_EQ(Saved().level, 0) << "the level itself is not done";

  // A restart on the same level does not show it; a cleared save does.
  Load();
  Play();
  EXPECT_FALSE(guide().active());
  Step(30);
  EXPECT_EQ(Seen(), Hint::NONE);
  Load(-1, [] { Startup().clearAll = true; });
  Play();
  EXPECT_TRUE(guide().active());
  EXPECT_EQ(Seen(), Hint::BOX);
}

TEST_F(TutorialTest, TheHandStrokesFromTheCharacterToTheTargetAtEveryWindowShape) {
  struct Shape {
    int w, h;
  } shapes[] = {{540, 960}, {1280, 720}, {390, 844}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    Screen::SetSize(s.w, s.h);
    Load();
    Play();
    ASSERT_EQ(Seen(), Hint::BOX);
    // Early in the stroke the hand is at the character, then it goes to the box and rests there;
    // always on the way between the two, as the camera sees them in this frame.
    std::vector<float> toBox, toMe;
    for (int i = 0; i < 70; ++i, Step()) {
      const Vector3 b = ToScreen(guide().glowingBox()->transform().position() + Vector3{0, 0.7f, 0});
      const Vector3 m = ToScreen(character().position() + Vector3{0, 1, 0});
      const Vector3 box{b.x, b.y, 0}, me{m.x, m.y, 0}, hand = HandOnScreen();
      ASSERT_GT(Vector3::Distance(box, me), 50) << "too short a stroke to test";
      toBox.push_back(Vector3::Distance(hand, box));
      toMe.push_back(Vector3::Distance(hand, me));
      EXPECT_NEAR(Vector3::Cross((box - me).normalized(), hand - me).magnitude(), 0, 1.0f) << "frame " << i;
    }
    EXPECT_LT(toMe[0], 5) << "a stroke starts at the character";
    EXPECT_GT(toBox[10], toBox[30]) << "the hand moves toward the box";
    EXPECT_NEAR(toBox[60], 0, 1.0f) << "and rests on it";
  }
}

TEST_F(TutorialTest, TheGuideRunsOnlyOnTheRotationsFirstPictureUntilDone) {
  struct Case {
    const char* what;
    int savedLevel;
    bool tutorial;
    int testLevel;  // -1: the saved level's picture
    bool active;
  } cases[] = {
      {"new player", 0, true, -1, true},
      {"guide done", 0, false, -1, false},
      {"second level", 1, true, -1, false},
      {"a test level", 0, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerData d;
    d.level = c.savedLevel;
    d.tutorial = c.tutorial;
    Files::EnsureDirectory(data.dir);
    Files::WriteTextAtomic(data.dir + "/" + GameManager::kFileName, ToJson(d));  // before its world exists
    Load(c.testLevel);
    Step();
    EXPECT_EQ(guide().active(), c.active);
    Play();
    Step(5);
    EXPECT_EQ(Seen(), c.active ? Hint::BOX : Hint::NONE);
  }
}

TEST_F(TutorialTest, AFilledPictureEndsTheGuideWithMovesLeft) {
  Load();
  Play();
  ASSERT_EQ(Seen(), Hint::BOX);
  Box& glowing = *guide().glowingBox();
  for (auto& g : level().orderedGroup) g->beedsRevealed = g->totalBeeds();
  Step();
  EXPECT_FALSE(guide().Done(Hint::BIN));
  EXPECT_EQ(Seen(), Hint::NONE);
  EXPECT_EQ(glowing.skin->material.color, glowing.GetColor());
  EXPECT_FALSE(Saved().tutorial);
}

TEST_F(TutorialTest, TheBotCompletesLevelOneWhileTheGuideShowsItsHintsInTurn) {
  Load();
  Bot bot;
  std::vector<Hint> seen;
  for (int i = 0; i < 60 * 300 && !bot.readyForNext(); ++i) {
    bot.Tick();
    engine->Frame(1.0 / 60);
    Hint h = Seen();
    if (h != Hint::NONE && (seen.empty() || seen.back() != h)) seen.push_back(h);
  }
  ASSERT_TRUE(bot.readyForNext()) << "level 1 not finished in 300 s of game time";
  EXPECT_TRUE(level().IsCompleted());
  EXPECT_EQ(seen, (std::vector<Hint>{Hint::BOX, Hint::PICTURE, Hint::BIN}));
  EXPECT_FALSE(Saved().tutorial);
  EXPECT_EQ(Saved().level, 1);
}

}  // namespace
}  // namespace bq
