// The colour-vision aid: every group of a picture has a shape of its own,
// shown on its beads, its box and the carried stack when the player asks for
// it (switch or C key), at once, and kept in the settings file.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/level_file.h"
#include "content/level_template.h"
#include "game/settings.h"
#include "picture/beed.h"
#include "picture/group_shape.h"
#include "platform/input.h"
#include "player/ball.h"
#include "support/play_scene.h"
#include "ui/shapes_toggle.h"

namespace bq {
namespace {

using testing::PlaySceneTest;

// The label's disc object: its image (the disc) and its text (the shape).
GameObject& Disc(Beed& b) { return b.numberInstance->transform().GetChild(0).gameObject(); }
bool ShapeShown(Beed& b) {
  return Disc(b).GetComponent<Text>()->enabled() && !Disc(b).GetComponent<Image>()->enabled();
}

// Every group's beads and box agree on a shape no other group of the picture has.
void ExpectOneShapePerGroup(Level& level, bool withBoxes) {
  std::set<std::string> seen;
  for (auto& g : level.orderedGroup) {
    SCOPED_TRACE("group " + std::to_string(g->id));
    const std::string shape(GroupShape::Glyph(g->id));
    EXPECT_FALSE(shape.empty());
    EXPECT_TRUE(seen.insert(shape).second) << "shared shape " << shape;
    for (int i = 0; i < g->transform().childCount(); ++i) {
      Beed& b = *g->findBeedById(i);
      ASSERT_TRUE(ShapeShown(b));
      EXPECT_EQ(Disc(b).GetComponent<Text>()->text, shape);
    }
    if (!withBoxes) continue;
    Box& box = *GameManager::FindBox(g->id);
    ASSERT_TRUE(box.shapeTxt);
    EXPECT_TRUE(box.shapeTxt->gameObject().activeInHierarchy());
    EXPECT_EQ(box.shapeTxt->text, shape);
  }
}

class ShapesAid : public PlaySceneTest {
 protected:
  GameObject& Button() { return Root("Canvas").transform().Find("ShapesButton")->gameObject(); }
  std::string FileText() {
    std::string t;
    Files::ReadText(GameSettings::filePath(), t);
    return t;
  }
  // n balls of box `id` on the character's stack, as the collect routine leaves them.
  void Carry(int id, int n) {
    for (int i = 0; i < n; ++i) {
      GameObject* ball = box(id).FetchBeed();
      ASSERT_NE(ball, nullptr);
      ball->SetActive(true);
      ball->transform().SetParent(player().holder.get(), false);
      player().collectedBalls.emplace_back(ball);
    }
    Step();
  }
  GameObject* Label(GameObject& ball) { return ball.GetComponent<Ball>()->shapeLabel.get(); }
};

TEST_F(ShapesAid, EveryLevelOfTheRotationGivesEachGroupItsOwnShape) {
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    Load(i);
    Step();
    ShapesToggle::Apply(true);
    ExpectOneShapePerGroup(level(), true);
  }
}

TEST_F(ShapesAid, APictureOfEightGroupsWithItsFinalFirstHasEightShapes) {
  Load(0);
  // As an imported picture can be: as many groups as boxes, "final" anywhere.
  LevelDefinition def;
  std::string why;
  ASSERT_TRUE(ParseLevel("name Eight\ngroup H 1 1 1 final\ngroup A 200 0 0 a\ngroup B 0 200 0 b\n"
                         "group C 0 0 200 c\ngroup D 200 200 0 d\ngroup E 0 200 200 e\n"
                         "group F 200 0 200 f\ngroup G 90 90 90 g\ngrid\nHABCDEFG\nGFEDCBAH\n",
                         "eight.txt", def, why))
      << why;
  GameObject& clone = Instantiate(BuildLevelTemplate(def));
  Level& eight = *clone.GetComponent<Level>();
  eight.Init();
  ASSERT_EQ(eight.orderedGroup.size(), 8u);
  EXPECT_EQ(eight.orderedGroup.back()->gameObject().name, "final");
  eight.ShowShapes(true);
  ExpectOneShapePerGroup(eight, false);
}

TEST_F(ShapesAid, TheSwitchAndTheKeyShowAndHideTheShapesAtOnceAndTheChoiceIsKept) {
  Load(0);
  Step();
  Beed& bead = *group(2).findBeedById(0);
  Box& two = box(2);
  const Vector2 centred = two.numberTxt->GetComponent<RectTransform>()->anchoredPosition;
  // Off, as the scene is built: nothing of the aid is made.
  EXPECT_FALSE(ShapeShown(bead));
  EXPECT_FALSE(two.shapeTxt);
  Carry(2, 3);
  for (auto& b : player().collectedBalls) EXPECT_EQ(Label(*b), nullptr);

  // A tap on the switch, which the menu does not take as a tap to play.
  Vector2 at = Button().GetComponent<RectTransform>()->GetScreenRect().center;
  InputSystem::Get().Press(at);
  InputSystem::Get().Release(at);
  Step(2);
  EXPECT_TRUE(GameSettings::Current().shapes);
  EXPECT_EQ(FileText(), R"({"muted":false,"shapes":true})");
  EXPECT_TRUE(ShapeShown(bead));
  EXPECT_EQ(Disc(bead).GetComponent<Text>()->text, GroupShape::Glyph(2));
  ASSERT_TRUE(two.shapeTxt);
  EXPECT_TRUE(two.shapeTxt->gameObject().activeInHierarchy());
  EXPECT_EQ(two.shapeTxt->text, GroupShape::Glyph(2));
  EXPECT_LT(two.numberTxt->GetComponent<RectTransform>()->anchoredPosition.x, centred.x);  // room for the shape
  // The stack shows its shape once, on its top ball, from the next frame on.
  Step();
  auto& stack = player().collectedBalls;
  ASSERT_NE(Label(*stack.back()), nullptr);
  EXPECT_TRUE(Label(*stack.back())->activeSelf());
  EXPECT_EQ(Label(*stack.back())->GetComponentInChildren<Text>()->text, GroupShape::Glyph(2));
  for (size_t i = 0; i + 1 < stack.size(); ++i) EXPECT_TRUE(!Label(*stack[i]) || !Label(*stack[i])->activeSelf());
  // Thrown or drained, the top gives its mark to the ball under it.
  GameObject& top = *stack.back();
  stack.pop_back();
  Step();
  EXPECT_FALSE(Label(top)->activeSelf());
  ASSERT_NE(Label(*stack.back()), nullptr);
  EXPECT_TRUE(Label(*stack.back())->activeSelf());

  // C, for one frame: everything back as it was built.
  InputSystem::Get().PressKey('C');
  Step(2);
  EXPECT_FALSE(GameSettings::Current().shapes);
  EXPECT_EQ(FileText(), R"({"muted":false,"shapes":false})");
  EXPECT_FALSE(ShapeShown(bead));
  EXPECT_FALSE(two.shapeTxt->gameObject().activeSelf());
  EXPECT_EQ(two.numberTxt->GetComponent<RectTransform>()->anchoredPosition.x, centred.x);
  for (auto& b : stack) EXPECT_TRUE(!Label(*b) || !Label(*b)->activeSelf());
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);
}

TEST_F(ShapesAid, ASavedChoiceIsShownFromTheFirstFrame) {
  ASSERT_TRUE(Files::EnsureDirectory(data.dir));
  ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/settings.json", R"({"shapes":true})"));  // before its world exists
  Load(2);
  Step();
  ExpectOneShapePerGroup(level(), true);
  EXPECT_FLOAT_EQ(Button().GetComponentInChildren<Text>()->color.a, 1.0f);
  // A revealed bead shows its colour as before: its label, shape and all, goes.
  Beed& bead = *group(1).findBeedById(0);
  bead.ActivateNumber(false);
  EXPECT_FALSE(Disc(bead).activeInHierarchy());
}

}  // namespace
}  // namespace bq
