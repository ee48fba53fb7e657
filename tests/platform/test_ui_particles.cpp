// Particle systems simulated headless: lifetime of a play, children, colours.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

class ParticleSystemTest : public EngineTest {
 protected:
  ParticleSystem& Burst(const char* name, Transform* parent = nullptr) {
    ParticleSystem& ps = GameObject::Create(name, parent).AddComponent<ParticleSystem>();
    ps.duration = 0.5f;
    ps.startLifetime = 1;
    ps.burstCount = 20;
    ps.rateOverTime = 0;
    return ps;
  }
  // Frames until the system is no longer alive, or -1 within the limit.
  int FramesUntilDead(ParticleSystem& ps, int limit) {
    for (int i = 1; i <= limit; ++i) {
      Step();
      if (!ps.IsAlive()) return i;
    }
    return -1;
  }
};

TEST_F(ParticleSystemTest, ABurstEndsAfterEmissionAndLifetime) {
  ParticleSystem& ps = Burst("Burst");
  EXPECT_FALSE(ps.IsAlive());
  ps.Play();
  EXPECT_TRUE(ps.IsAlive());  // alive from Play, before the first step
  EXPECT_TRUE(ps.isPlaying());
  Step();
  EXPECT_EQ(ps.particleCount(), 20);
  // Emission ends at 0.5 s, the particles emitted at the start die at 1 s.
  int frames = FramesUntilDead(ps, 200);
  EXPECT_GE(frames, 58);
  EXPECT_LE(frames, 61);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystemTest, ALoopingSystemStaysAliveAndStopLetsParticlesPlayOut) {
  ParticleSystem& ps = Burst("Loop");
  ps.loop = true;
  ps.Play();
  EXPECT_EQ(FramesUntilDead(ps, 600), -1);
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.IsAlive());  // the last burst is still in the air
  int frames = FramesUntilDead(ps, 120);
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 61);
}

TEST_F(ParticleSystemTest, ChildrenPlayAndCountForIsAlive) {
  ParticleSystem& parent = Burst("Parent");
  ParticleSystem& child = Burst("Child", &parent.transform());
  child.startLifetime = 3;
  parent.Play();
  EXPECT_TRUE(child.isPlaying());
  Step(90);  // 1.5 s: the parent is done, the child is not
  EXPECT_FALSE(parent.IsAlive(false));
  EXPECT_TRUE(parent.IsAlive());
  child.gameObject().SetActive(false);  // a hidden child is not waited for
  EXPECT_FALSE(parent.IsAlive());
  child.gameObject().SetActive(true);
  Step(120);
  EXPECT_FALSE(parent.IsAlive());

  parent.Play(false);
  EXPECT_FALSE(child.isPlaying());
}

TEST_F(ParticleSystemTest, FollowsTheScaledClockOnlyWhileActive) {
  ParticleSystem& ps = Burst("Clock");
  ps.Play();
  Step(2);  // emitted in the first step, aged in the second
  Time::SetTimeScale(0);
  Step(200);
  EXPECT_TRUE(ps.IsAlive());
  EXPECT_NEAR(ps.particles()[0].age, 1.0f / 60, 1e-5f);
  Time::SetTimeScale(1);
  ps.gameObject().SetActive(false);
  Step(200);
  EXPECT_NEAR(ps.particles()[0].age, 1.0f / 60, 1e-5f);
}

TEST_F(ParticleSystemTest, StartColoursLieBetweenTheTwoColoursAndFollowTheSeed) {
  const Color a{1, 0, 0, 1}, b{0, 0, 1, 0.5f};
  auto run = [&] {
    Random::InitState(7);
    ParticleSystem& ps = Burst("Colours");
    ps.gravityModifier = 1;
    ps.SetStartColorRandomBetween(a, b);
    ps.Play();
    Step();
    std::vector<Color> colours;
    for (const Particle& p : ps.particles()) colours.push_back(p.color);
    Destroy(&ps.gameObject());
    return colours;
  };
  std::vector<Color> first = run();
  ASSERT_EQ(first.size(), 20u);
  bool varied = false;
  for (const Color& c : first) {
    // One blend factor per particle: every channel at the same fraction.
    float t = 1 - c.r;
    EXPECT_NEAR(c.b, t, 1e-5f);
    EXPECT_NEAR(c.a, 1 - 0.5f * t, 1e-5f);
    EXPECT_GE(t, 0);
    EXPECT_LE(t, 1);
    varied = varied || std::abs(t - (1 - first[0].r)) > 1e-3f;
  }
  EXPECT_TRUE(varied);
  EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace bq
