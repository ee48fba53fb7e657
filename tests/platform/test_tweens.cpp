// Tweens: clocks, sequences, kill, jumps and rotation modes.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// Gives each test a target at the origin and tweens that move on physics steps in real time. A
// test that makes its own Engine has to set these defaults again.
class TweenTest : public EngineTest {
 protected:
  Transform* t = nullptr;
  void SetUp() override {
    Tweens::defaults().update = TweenUpdate::Fixed;
    Tweens::defaults().ignoreTimeScale = true;
    t = &GameObject::Create("target").transform();
  }
};

TEST_F(TweenTest, AdvancesOnThePhysicsStepIgnoringTheTimeScale) {
  Tweens::LocalMove(*t, {10, 0, 0}, 1).SetEase(Ease::Linear);
  Step(1, 0.01);  // no physics step yet
  EXPECT_EQ(t->localPosition().x, 0);
  Time::SetTimeScale(0.5);
  Step(25, 0.02);  // 0.5 s of real time, 12 or 13 steps of 0.04 s real each
  // At 10 units a second, 12 steps of 0.04 s reach 4.8 and 13 reach 5.2. The tolerance of 0.4 is
  // the distance of one step.
  EXPECT_NEAR(t->localPosition().x, 5, 0.4);
}

TEST_F(TweenTest, SequenceCallbacksFireAtTheirRealTimes) {
  // Both settings give one physics step per 0.02 s of real time (0.02 / 1 and 0.01 / 0.5), the
  // same as the frame length, so the callbacks are due at the same real times in each.
  struct Setting {
    double timeScale, step;
  } settings[] = {{1, 0.02}, {0.5, 0.01}};
  for (auto s : settings) {
    Engine e;  // a fresh clock per setting
    Engine::Scope in(e);
    Tweens::defaults().update = TweenUpdate::Fixed;
    Tweens::defaults().ignoreTimeScale = true;
    Time::SetTimeScale(s.timeScale);
    Time::SetFixedDeltaTime(s.step);
    Transform& tr = GameObject::Create("t").transform();
    std::vector<double> fired;
    Sequence& seq = Tweens::MakeSequence();
    seq.AppendInterval(1)
        .AppendCallback([&] { fired.push_back(e.unscaledTime); })
        .Append(Tweens::LocalRotate(tr, {0, 90, 0}, 1).SetDelay(0.2f).SetLoops(2))
        .AppendCallback([&] { fired.push_back(e.unscaledTime); });
    for (int i = 0; i < 200; ++i) e.Frame(0.02);
    ASSERT_EQ(fired.size(), 2u) << "time scale " << s.timeScale;
    EXPECT_NEAR(fired[0], 1.0, 1e-9) << "time scale " << s.timeScale;
    // 1 s of interval, 0.2 s of delay and two plays of 1 s make 3.2 s. The delay counts once;
    // repeated for each loop it would give 3.4 s.
    EXPECT_NEAR(fired[1], 3.2, 1e-9) << "time scale " << s.timeScale;
  }
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndDeadTargetsDropTheirTweens) {
  bool completed = false;
  Tweens::LocalMove(*t, {10, 0, 0}, 1).OnComplete([&] { completed = true; });
  Step(10, 0.02);
  float x = t->localPosition().x;
  EXPECT_EQ(Tweens::Kill(*t), 1);
  // 100 steps are 2 s, well past the tween's 1 s, so a tween still alive would have completed and
  // moved the target to 10.
  Step(100, 0.02);
  EXPECT_FALSE(completed);
  EXPECT_EQ(t->localPosition().x, x);

  GameObject& g = GameObject::Create("doomed");
  bool doomedCompleted = false;
  Tweens::LocalMove(g.transform(), {1, 0, 0}, 0.1f).OnComplete([&] { doomedCompleted = true; });
  Destroy(&g);
  Step(20, 0.02);
  EXPECT_FALSE(doomedCompleted);
  // Zero covers both ways out: the tween killed by hand and the one whose target was destroyed.
  EXPECT_EQ(engine.activeTweenCount(), 0u);
}

TEST_F(TweenTest, LinearJumpPeaksByItsPowerAtMidTime) {
  t->SetPosition({0, 1, 0});
  // Power 3, one jump, 1 s. Start and end are both at height 1, so the peak is 1 + 3 = 4 at half
  // time, with x halfway to 4.
  Tweens::Jump(*t, {4, 1, 0}, 3, 1, 1).SetEase(Ease::Linear);
  Step(25, 0.02);  // half of 1 s
  EXPECT_NEAR(t->position().x, 2, 1e-4);
  EXPECT_NEAR(t->position().y, 4, 1e-4);
  Step(10, 0.02);
  EXPECT_LT(t->position().y, 4);
  Step(15, 0.02);
  EXPECT_NEAR(t->position().x, 4, 1e-4);
  EXPECT_NEAR(t->position().y, 1, 1e-4);
}

TEST_F(TweenTest, FullTurnMakesAWholeTurnAndFastTakesTheShortWay) {
  // Halfway, full-turn has gone 180 degrees about x; fast mode has only the y part to do.
  Transform& fast = GameObject::Create("fast").transform();
  Tweens::LocalRotate(*t, {360, 90, 0}, 1, RotateMode::FullTurn).SetEase(Ease::Linear);
  Tweens::LocalRotate(fast, {360, 90, 0}, 1, RotateMode::Fast).SetEase(Ease::Linear);
  Step(25, 0.02);
  Vector3 up = t->localRotation() * Vector3::up();
  EXPECT_NEAR(up.y, -1, 1e-3) << "upside down halfway through the x turn";
  Vector3 fastUp = fast.localRotation() * Vector3::up();
  EXPECT_NEAR(fastUp.y, 1, 1e-3) << "fast mode never leaves the upright";
  Step(25, 0.02);
  // Compared as rotations, not as angles: 360 degrees about x is no turn at all, so both modes
  // must end at (0, 90, 0).
  EXPECT_LT(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
  EXPECT_LT(Quaternion::Angle(fast.localRotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
}

TEST_F(TweenTest, LeftoverTimeIsHandedOnAcrossSequenceItems) {
  Sequence& seq = Tweens::MakeSequence();
  seq.Append(Tweens::LocalMove(*t, {1, 0, 0}, 0.03f).SetEase(Ease::Linear))
      .Append(Tweens::LocalMove(*t, {1, 1, 0}, 0.03f).SetEase(Ease::Linear));
  Step(2, 0.02);  // 0.04 s: first done, 0.01 s into the second
  // x stays at 1 because the second move starts from where the first one ended. Had it taken its
  // start when it was built, at the origin, x would be back at a third here.
  EXPECT_NEAR(t->localPosition().x, 1, 1e-5);
  EXPECT_NEAR(t->localPosition().y, 1.0f / 3.0f, 1e-4);
}

TEST_F(TweenTest, YoyoLoopsAndDefaultEase) {
  Tweens::LocalMove(*t, {1, 0, 0}, 1).SetLoops(2, LoopType::Yoyo);
  Step(25, 0.02);
  // Out-quad is 1 - (1 - t)^2, which at t = 0.5 gives 0.75; a linear ease would give 0.5.
  EXPECT_NEAR(t->localPosition().x, 0.75f, 1e-4) << "out-quad by default";
  Step(75, 0.02);
  EXPECT_NEAR(t->localPosition().x, 0, 1e-4) << "a yoyo of two plays ends where it began";
}

}  // namespace
}  // namespace bq

namespace bq {
namespace {

// Durations that are not exact in binary still end on their step: 0.3 s of
// 0.02 s steps is 15 steps, not 16.
TEST_F(TweenTest, EndsOnTheStepThatReachesItsDuration) {
  struct Case {
    float duration;
    // 0.3f is slightly more than 0.3, so a strict comparison after 15 steps of 0.02 s would ask
    // for a 16th.
    int steps;
  } cases[] = {{0.3f, 15}, {0.1f, 5}, {0.5f, 25}, {1.0f, 50}};
  for (auto c : cases) {
    // step lives outside the loop because the callback captures it by reference and records the
    // step being run when the tween completes.
    int completedAt = -1, step = 0;
    // From the second case on the target already stands at its goal; a move over no distance must
    // still take its full duration.
    Tweens::LocalMove(*t, {1, 0, 0}, c.duration).OnComplete([&] { completedAt = step; });
    for (step = 1; step <= 60 && completedAt < 0; ++step) Step(1, 0.02);
    EXPECT_EQ(completedAt, c.steps) << c.duration << " s";
  }
}

}  // namespace
}  // namespace bq
