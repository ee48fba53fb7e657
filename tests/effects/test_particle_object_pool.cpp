// The particle pool: refilling, spawning, the return of finished effects.
#include <gtest/gtest.h>

#include "effects/particle_object_pool.h"
#include "effects/pooled_particle.h"
#include "platform/particles.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using testing::EngineTest;

// Checks that effects travel from the idle queue to playing and back. Each test calls Init itself,
// after any change to capacity, since the fixture only builds the template and an unfilled pool.
// Playing effects leave pool->pool but stay children of the pool object, so ObjectCount covers
// idle and playing ones while the queue size covers idle ones alone. Step advances the engine
// until finished effects have returned.
class ParticleObjectPoolTest : public EngineTest {
 protected:
  void SetUp() override {
    GameObject& tpl = CreateTemplate("Puff");
    tpl.transform().SetLocalScale({2, 2, 2});
    ParticleSystem& ps = tpl.AddComponent<ParticleSystem>();
    // Emission ends at 0.1 s and the last particle by 0.1 + 0.2 = 0.3 s, well inside the 0.5 s
    // that Step(30) runs.
    ps.duration = 0.1f;
    ps.startLifetime = 0.2f;
    ps.burstCount = 3;
    ps.rateOverTime = 0;
    tpl.AddComponent<PooledParticle>();
    pool = &GameObject::Create("Pool").AddComponent<ParticleObjectPool>();
    pool->cubeTemplate = &tpl;
    pool->capacity = 3;
  }
  int ObjectCount() const { return pool->transform().childCount(); }
  int ActiveCount() const {
    int n = 0;
    for (int i = 0; i < ObjectCount(); ++i) n += pool->transform().GetChild(i).gameObject().activeSelf();
    return n;
  }
  ParticleObjectPool* pool = nullptr;
};

TEST_F(ParticleObjectPoolTest, SpawnPlaysTheOldestIdleEffectAndItComesBack) {
  pool->Init();
  ASSERT_EQ(ObjectCount(), 3);
  EXPECT_EQ(ActiveCount(), 0);
  // Taken before Spawn, which removes the front entry from the queue.
  PooledParticle* first = pool->pool.front().get();
  EXPECT_EQ(first->originalScale, (Vector3{2, 2, 2}));

  pool->Spawn({4, 5, 6}, true, 1.5f);
  EXPECT_EQ(pool->pool.size(), 2u);
  EXPECT_TRUE(first->gameObject().activeSelf());
  EXPECT_EQ(first->transform().position(), (Vector3{4, 5, 6}));
  // Template scale 2 times the factor 1.5.
  EXPECT_EQ(first->transform().localScale(), (Vector3{3, 3, 3}));
  EXPECT_TRUE(first->GetComponent<ParticleSystem>()->isPlaying());

  Step(30);  // 0.5 s: emission and lifetime are over
  EXPECT_FALSE(first->gameObject().activeSelf());
  ASSERT_EQ(pool->pool.size(), 3u);
  EXPECT_EQ(pool->pool.back().get(), first);  // queued last
  // Without this reset a reused effect would grow on each scaled spawn: 2, 3, 4.5.
  EXPECT_EQ(first->transform().localScale(), (Vector3{2, 2, 2}));

  // Unscaled spawns keep the restored scale; the colour form divides by 255.
  PooledParticle* next = pool->pool.front().get();
  // With the flag false the factor 9 has no effect. Colours: 51 / 255 = 0.2 and 102 / 255 = 0.4.
  pool->Spawn({0, 0, 0}, Color32{255, 0, 51, 255}, Color32{0, 102, 0, 0}, false, 9);
  EXPECT_EQ(next->transform().localScale(), (Vector3{2, 2, 2}));
  ParticleSystem* ps = next->GetComponent<ParticleSystem>();
  EXPECT_TRUE(ps->startColorRandom());
  EXPECT_EQ(ps->startColorMin(), (Color{1, 0, 0.2f, 1}));
  EXPECT_EQ(ps->startColorMax(), (Color{0, 0.4f, 0, 0}));
}

TEST_F(ParticleObjectPoolTest, EmptyPoolDropsTheRequest) {
  pool->capacity = 1;
  pool->Init();
  pool->Spawn({}, false, 1);
  pool->Spawn({1, 1, 1}, false, 1);  // nothing idle: dropped, not remembered
  EXPECT_EQ(ObjectCount(), 1);
  Step(30);
  EXPECT_EQ(pool->pool.size(), 1u);
  EXPECT_EQ(ActiveCount(), 0);
  // Still where the first spawn put it; a late replay of the second request would have moved it to
  // {1, 1, 1}.
  EXPECT_EQ(pool->transform().GetChild(0).position(), (Vector3{}));
}

TEST_F(ParticleObjectPoolTest, RefillCountsIdleEffectsOnly) {
  pool->Init();
  pool->Refill();  // already full
  EXPECT_EQ(ObjectCount(), 3);
  pool->Spawn({}, false, 1);
  pool->Spawn({}, false, 1);
  pool->Refill();  // two are playing: two more are made
  EXPECT_EQ(ObjectCount(), 5);
  // One left idle plus two new ones.
  EXPECT_EQ(pool->pool.size(), 3u);
  Step(30);
  EXPECT_EQ(pool->pool.size(), 5u);  // more idle effects than capacity now
  pool->Refill();
  EXPECT_EQ(ObjectCount(), 5);
}

TEST_F(ParticleObjectPoolTest, ALoopingEffectNeverComesBack) {
  pool->capacity = 1;
  pool->Init();
  // Set on the pooled instance, so it has to follow Init.
  pool->pool.front()->GetComponent<ParticleSystem>()->loop = true;
  pool->Spawn({}, false, 1);
  Step(300);
  EXPECT_TRUE(pool->pool.empty());
  EXPECT_EQ(ActiveCount(), 1);
}

}  // namespace
}  // namespace bq
