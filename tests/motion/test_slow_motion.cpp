// Slow motion: the time settings while slowed and after.
#include <gtest/gtest.h>

#include "motion/slow_motion.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

class SlowMotionTest : public testing::EngineTest {
 protected:
  SlowMotion* slow = nullptr;
  void SetUp() override {
    slow = &GameObject::Create("slow").AddComponent<SlowMotion>();
    slow->slowFactor = 2;
  }
};

// With a factor of 2 the scale and both step settings halve: 1 to 0.5, 0.02 to 0.01, 1/3 to 1/6.
TEST_F(SlowMotionTest, HalvesAndRestoresTheTimeSettings) {
  slow->Init();
  int calls = 0;
  slow->Apply(1, [&] { ++calls; }, 0);
  Step();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 1.0f / 6.0f);
  Step(59);
  EXPECT_EQ(calls, 0);
  Step(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(engine.settings.fixedDeltaTime, 0.02);
  EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 1.0f / 3.0f);
}

// Until Init has run the slowed scale is 0, so Apply halts game time, and a wait counted in game
// time would never finish.
TEST_F(SlowMotionTest, WithoutInitTimeStopsButTheStretchStillEnds) {
  slow->Apply(0.5f, nullptr, 0);
  Step();
  EXPECT_EQ(Time::timeScale(), 0.0f);
  double before = engine.time;
  Step(40);
  EXPECT_EQ(Time::timeScale(), 1.0f) << "the end routine waits in real time";
  EXPECT_LT(engine.time - before, 0.2);
}

// Init divides the scale it finds, 0.8 / 2 = 0.4, but the end sets 1 and not 0.8. Code that runs
// at another scale must set it again afterwards.
TEST_F(SlowMotionTest, RestoresToOneWhateverTheScaleWasAtInit) {
  Time::SetTimeScale(0.8);
  slow->Init();
  EXPECT_FLOAT_EQ(slow->newTimeScale(), 0.4f);
  slow->Apply(0.1f, nullptr, 0.1f);
  Step(30);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

}  // namespace
}  // namespace bq
