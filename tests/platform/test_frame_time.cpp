// The frame-time cap: a long frame (a stall, a breakpoint, a phone waking up)
// runs only the physics steps that maximumDeltaTime allows, and the part of a
// step left over is carried into the next frame.
#include <gtest/gtest.h>

#include "platform/behaviour.h"
#include "platform/engine.h"

namespace bq {
namespace {

class StepCounter : public Behaviour {
 public:
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST(FrameTime, ALongFrameRunsTheCappedStepsAndCarriesTheRest) {
  struct Case {
    double realDt, timeScale, maximumDeltaTime;
    double deltaTime;  // scaled and capped
    int steps;
  } cases[] = {
      {2.0, 1, 1.0 / 3, 1.0 / 3, 16},  // 0.0133 s left over
      {0.3, 1, 1.0 / 3, 0.3, 15},      // under the cap: all of it
      {2.0, 0.5, 1.0 / 3, 1.0 / 6, 8}, // the cap applies to real time, before scaling
      {2.0, 1, 0.1, 0.1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.realDt << " s at scale " << c.timeScale << ", cap "
                                      << c.maximumDeltaTime);
    Engine engine;
    engine.settings.timeScale = c.timeScale;
    engine.settings.maximumDeltaTime = c.maximumDeltaTime;
    StepCounter& counter = GameObject::Create("Counter").AddComponent<StepCounter>();
    engine.Frame(c.realDt);
    EXPECT_EQ(counter.steps, c.steps);
    EXPECT_EQ(engine.physicsStepCount, c.steps);
    EXPECT_NEAR(engine.fixedTime, 0.02 * c.steps, 1e-9);
    EXPECT_NEAR(engine.deltaTime, c.deltaTime, 1e-9);
    EXPECT_NEAR(engine.time, c.deltaTime, 1e-9);
    EXPECT_NEAR(engine.unscaledDeltaTime, c.realDt, 1e-9);
    EXPECT_NEAR(engine.unscaledTime, c.realDt, 1e-9);
  }

  // What a capped frame leaves in the accumulator still counts.
  Engine engine;
  StepCounter& counter = GameObject::Create("Counter").AddComponent<StepCounter>();
  engine.Frame(2.0);  // 1/3 s: 16 steps and 0.0133 s over
  engine.Frame(0.01);
  EXPECT_EQ(counter.steps, 17);
  engine.Frame(0.01);  // 0.0033 + 0.01: not yet a step
  EXPECT_EQ(counter.steps, 17);
}

}  // namespace
}  // namespace bq
