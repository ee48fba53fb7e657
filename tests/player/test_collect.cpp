// Collecting: the fetch loop, landing balls on the stack, refusals, and the ball pool.
#include <gtest/gtest.h>

#include <set>

#include "stage/layout.h"
#include "content/main_scene.h"
#include "player/ball.h"
#include "support/engine_fixture.h"
#include "support/play_scene.h"

namespace bq {
namespace {

using testing::PlaySceneTest;

class Collecting : public PlaySceneTest {
 protected:
  void SetUp() override { Load(0); }
};

TEST_F(Collecting, SevenBallsOnTopOfThreeHeld) {
  Player& p = player();
  p.capacity = 3;
  CollectFrom(1);
  ASSERT_EQ(p.beedsHolding, 3);
  p.capacity = 10;
  std::vector<Ref<GameObject>> next(pool().balls.begin(), pool().balls.begin() + 7);

  const double stop = engine->time;
  p.OnWalkStopped();
  ASSERT_TRUE(StepUntil([&] { return pool().Size() < 30 - 3; }));
  const double fetch = engine->time;
  EXPECT_NEAR(fetch - stop, 0.02 + 0.1, 1e-9);  // the move ends in its first step, then 0.1 s
  EXPECT_EQ(pool().Size(), 30 - 10);
  Transform& point = box(1).transform().GetChild(0);
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(next[k]);
    EXPECT_TRUE(next[k]->activeSelf());
    EXPECT_FLOAT_EQ(next[k]->GetComponent<Ball>()->delay, 0.1f * static_cast<float>(k));
    EXPECT_NEAR(Vector3::Distance(next[k]->transform().position(), point.position() + Vector3{0, 0.5f, 0}), 0,
                1e-5);
  }
  EXPECT_EQ(p.beedsHolding, 3);  // raised as each ball is accepted, not at the fetch

  // Ball k is accepted 0.1 k s later (the first on the next frame) and lands 0.5 s after that.
  std::vector<double> accepted;
  double markerOn = -1, markerOff = -1;
  ASSERT_TRUE(StepUntil([&] {
    while (static_cast<int>(accepted.size()) < p.beedsHolding - 3) accepted.push_back(engine->time - fetch);
    bool shown = p.maxIndicator->gameObject().activeSelf();
    if (shown && markerOn < 0) markerOn = engine->time - fetch;
    if (!shown && markerOn >= 0 && markerOff < 0) markerOff = engine->time - fetch;
    return !p.collectCor.running();
  }));
  ASSERT_EQ(accepted.size(), 7u);
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(accepted[k], k == 0 ? 0.02 : 0.1 * k, 1e-6) << k;
  EXPECT_NEAR(markerOn, 0.7, 1e-6);
  EXPECT_NEAR(markerOff, 0.7 + 1.5, 1e-6);
  EXPECT_FLOAT_EQ(p.maxIndicatorY, 7);

  ASSERT_EQ(p.collectedBalls.size(), 10u);
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    Transform& t = p.collectedBalls[3 + k]->transform();
    EXPECT_EQ(p.collectedBalls[3 + k], next[k]);
    EXPECT_EQ(t.parent(), p.holder.get());
    EXPECT_NEAR(Vector3::Distance(t.localPosition(), {0, p.size * static_cast<float>(3 + k), 0}), 0, 1e-5);
    EXPECT_NEAR(Vector3::Distance(t.localScale(), p.beedScaleFactor), 0, 1e-6);
    EXPECT_NEAR(Quaternion::Angle(t.localRotation(), Quaternion::Euler(p.beedRotation)), 0, 0.01);
  }
  EXPECT_EQ(p.beedsHolding, 10);
}

TEST_F(Collecting, WalkingOffEarlyFetchesNothingAndKeepsTheLock) {
  Player& p = player();
  Place(box(1).transform().position());
  p.OnWalkStopped();
  Step(4);  // inside the 0.1 s before the fetch
  p.OnWalkStarted();
  Step(100);
  EXPECT_EQ(pool().Size(), 30);
  EXPECT_EQ(p.beedsHolding, 0);
  EXPECT_TRUE(box(2).locked());
  EXPECT_TRUE(box(3).locked());
}

TEST_F(Collecting, BallsDueAfterTheWalkStartAreRefused) {
  Player& p = player();
  Place(box(1).transform().position());
  p.OnWalkStopped();
  ASSERT_TRUE(StepUntil([&] { return pool().Size() < 30; }));
  Step(17);  // 0.34 s: balls 0 to 3 are accepted
  ASSERT_EQ(p.beedsHolding, 4);
  p.OnWalkStarted();
  Step(100);
  EXPECT_EQ(p.beedsHolding, 4);
  EXPECT_EQ(p.collectedBalls.size(), 4u);  // accepted balls still land
  EXPECT_EQ(pool().Size(), 30 - 4);        // the other six went back unseen by the stack
}

TEST_F(Collecting, BallsDueAfterThePlayerIsGoneGoBackToThePool) {
  Player& p = player();
  Place(box(1).transform().position());
  p.OnWalkStopped();
  ASSERT_TRUE(StepUntil([&] { return pool().Size() < 30; }));
  Step(7);  // balls 0 and 1 accepted, the rest still due
  const int held = p.beedsHolding;
  ASSERT_GT(held, 0);
  Destroy(&p);  // its listeners on the balls stay behind
  Step(100);
  EXPECT_EQ(pool().Size(), 30 - held);
}

class SmallPool : public PlaySceneTest {
 protected:
  void SetUp() override {
    Load(0, [] { BallPoolAsset().quantity = 10; });
  }
};

// With ten balls in the pool every fetch reuses the balls of the last one.
TEST_F(SmallPool, ABallRoundThePoolLandsOncePerFetch) {
  Player& p = player();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    CollectFrom(1);
    ASSERT_EQ(p.beedsHolding, 10);
    std::set<GameObject*> distinct;
    for (auto& b : p.collectedBalls) {
      distinct.insert(b.get());
      Ball& ball = *b->GetComponent<Ball>();
      EXPECT_EQ(ball.onBallCollectEvent.listenerCount(), 1);
      EXPECT_EQ(ball.splitBalls.size(), 10u);  // made once, when the ball first ran
      for (auto& s : ball.splitBalls) EXPECT_FALSE(s->activeSelf());
    }
    EXPECT_EQ(distinct.size(), 10u);
    Place(Layout::kBinCentre);
    p.OnWalkStopped();
    ASSERT_TRUE(StepUntil([&] { return !p.drainCor.running() && pool().Size() == 10; }));
    EXPECT_EQ(p.beedsHolding, 0);
  }
}

class BallPool : public bq::testing::EngineTest {};

TEST_F(BallPool, InitTakeReturn) {
  BallPoolObject pool;
  EXPECT_EQ(pool.Take(), nullptr);  // nothing made yet
  pool.ballTemplate = &CreateTemplate("Ball");
  pool.quantity = 12;
  pool.Init();
  pool.Init();  // refilling empties the queue first
  ASSERT_EQ(pool.Size(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(pool.balls[i]->name, "Ball_" + std::to_string(i));
    EXPECT_FALSE(pool.balls[i]->activeSelf());
  }
  GameObject* first = pool.Take();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "Ball_0");
  EXPECT_FALSE(first->activeSelf());
  first->SetActive(true);
  pool.Return(*first);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(pool.balls.back().get(), first);
  for (int i = 0; i < 12; ++i) EXPECT_NE(pool.Take(), nullptr);
  EXPECT_EQ(pool.Take(), nullptr);
}

}  // namespace
}  // namespace bq
