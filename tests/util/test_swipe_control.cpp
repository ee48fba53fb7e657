// Swipe detection: the eight-way sector table, the length threshold, the
// touch phases that count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/log.h"
#include "support/engine_fixture.h"
#include "util/swipe_control.h"

namespace bq {
namespace {

using testing::EngineTest;

class SwipeControlTest : public EngineTest {
 protected:
  void SetUp() override {
    SwipeControl::SwipeDirection() = SwipeControl::Swipe::Up;  // a value the step must overwrite or keep
    swipe = &GameObject::Create("Swipe").AddComponent<SwipeControl>();
  }
  void TearDown() override { SwipeControl::SwipeDirection() = SwipeControl::Swipe::None; }
  void Touches(std::vector<Touch> t) {
    InputSystem::Get().SetTouches(std::move(t));
    Step();
  }
  void Begin(Vector2 p, int finger = 0) { Touches({{finger, p, {}, TouchPhase::Began}}); }
  void End(Vector2 p, int finger = 0) { Touches({{finger, p, {}, TouchPhase::Ended}}); }
  // The lines one swipe from `from` to `to` writes.
  std::vector<std::string> Swipe(Vector2 from, Vector2 to) {
    LogCapture log;
    Begin(from);
    End(to);
    return log.lines();
  }
  static Vector2 AtAngle(float degrees, float length = 100) {
    float r = degrees * Mathf::Deg2Rad;
    return {std::cos(r) * length, std::sin(r) * length};
  }
  SwipeControl* swipe = nullptr;
};

TEST_F(SwipeControlTest, SectorsFollowTheTestOrder) {
  struct Case {
    float degrees;
    const char* line;
  } cases[] = {{90, "Up!"},       {270, "Down!"},       {180, "Left"},       {0, "Right"},
               {10, "Right"},     {-20, "Right"},       {70, "Up!"},         {45, "UpRight"},
               {30, "UpRight"},   {135, "UpLeft"},      {225, "DownLeft"},   {315, "DownRight"},
               {120, "UpLeft"},   {200, "Left"},        {240, "DownLeft"},   {294, "Down!"}};
  const Vector2 start{400, 300};
  for (const Case& c : cases) {
    std::vector<std::string> lines = Swipe(start, start + AtAngle(c.degrees));
    ASSERT_EQ(lines.size(), 2u) << c.degrees;
    EXPECT_EQ(lines[1], c.line) << c.degrees;
    EXPECT_EQ(SwipeControl::SwipeDirection(), SwipeControl::Swipe::Up) << "a classified swipe leaves it as it was";
  }
  EXPECT_EQ(Swipe({0, 0}, {300, 400})[0], "(0.60, 0.80)");
}

TEST_F(SwipeControlTest, ACosineOfExactly0906GoesToTheDiagonal) {
  const Vector2 upish{423.277649f, 906}, rightish{906, 423.277649f};
  ASSERT_EQ(upish.normalized().y, 0.906f);  // the cosine to Up, exactly
  ASSERT_EQ(rightish.normalized().x, 0.906f);
  EXPECT_EQ(Swipe({0, 0}, upish).back(), "UpRight");
  EXPECT_EQ(Swipe({0, 0}, rightish).back(), "UpRight");
  const Vector2 justUp{std::nextafter(423.277649f, 0.0f), 906};
  if (justUp.normalized().y > 0.906f) {
    EXPECT_EQ(Swipe({0, 0}, justUp).back(), "Up!");
  }
}

TEST_F(SwipeControlTest, ShortSwipesAndTapsAreNone) {
  EXPECT_EQ(Swipe({10, 10}, {13, 14}).size(), 2u);  // exactly 5 px: classified
  EXPECT_TRUE(Swipe({10, 10}, {13, 13.9f}).empty());
  EXPECT_EQ(SwipeControl::SwipeDirection(), SwipeControl::Swipe::None);
  SwipeControl::SwipeDirection() = SwipeControl::Swipe::Up;
  EXPECT_TRUE(Swipe({50, 50}, {50, 50}).empty());  // a tap
  EXPECT_EQ(SwipeControl::SwipeDirection(), SwipeControl::Swipe::None);

  swipe->MinSwipeLength = 0;  // a zero-length swipe passes the length test and no direction test
  EXPECT_EQ(Swipe({50, 50}, {50, 50}), (std::vector<std::string>{"(0.00, 0.00)"}));
}

TEST_F(SwipeControlTest, OnlyTheFirstTouchBeganAndEndedPhasesCount) {
  LogCapture log;
  Begin({100, 100});
  // A second finger ends far away, the first one only moves: nothing.
  Touches({{0, {100, 120}, {}, TouchPhase::Moved}, {1, {900, 100}, {}, TouchPhase::Ended}});
  Touches({{0, {100, 150}, {}, TouchPhase::Canceled}});
  EXPECT_TRUE(log.lines().empty());
  // An end without its begin is measured from the previous begin.
  End({100, 300});
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1], "Up!");
  // The second finger's begin moves nothing either.
  Touches({{0, {100, 300}, {}, TouchPhase::Stationary}, {1, {0, 0}, {}, TouchPhase::Began}});
  End({300, 100});
  EXPECT_EQ(log.lines().back(), "Right");
}

}  // namespace
}  // namespace bq
