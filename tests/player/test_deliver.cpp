// Delivering balls to the picture and recycling them in the bin.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "stage/layout.h"
#include "picture/beed.h"
#include "support/play_scene.h"

namespace bq {
namespace {

using testing::PlaySceneTest;

class Delivering : public PlaySceneTest {
 protected:
  void SetUp() override { Load(0); }
  // The number disc's alpha of a group's first bead: 255 lit, 70 dimmed.
  float DiscAlpha(int groupId) {
    Beed& b = *group(groupId).findBeedById(0);
    return b.numberInstance->transform().GetChild(0).gameObject().GetComponent<Image>()->color.a;
  }
  bool Highlighted() { return DiscAlpha(1) < 0.5f || DiscAlpha(2) < 0.5f; }
};

TEST_F(Delivering, AFullGroupStopsTheDeliveryWithTheRestStillCarried) {
  Player& p = player();
  const int id = 3;
  Group& g = group(id);
  const int total = g.totalBeeds();
  CollectFrom(id);
  ASSERT_EQ(p.beedsHolding, 10);
  EXPECT_TRUE(Highlighted());
  std::vector<Ref<GameObject>> stack = p.collectedBalls;
  g.beedsRevealed = total - 3;  // earlier trips filled the rest

  Place(Layout::kDeliveryPoint);
  ASSERT_EQ(p.playerMode, Player::PlayerMode::DROP);
  p.OnWalkStopped();
  std::vector<int64_t> throwFrames;
  ASSERT_TRUE(StepUntil([&] {
    while (static_cast<int>(throwFrames.size()) < 10 - static_cast<int>(p.collectedBalls.size()))
      throwFrames.push_back(engine->frameCount);
    return !p.dropCor.running();
  }));
  Vector3 at = character().position();
  EXPECT_NEAR(at.x, Layout::kDeliveryPoint.x, 1e-5);
  EXPECT_NEAR(at.z, Layout::kDeliveryPoint.z, 1e-5);

  // The top three went, one per frame, to the group's last three beads.
  ASSERT_EQ(throwFrames.size(), 3u);
  EXPECT_EQ(throwFrames[1] - throwFrames[0], 1);
  EXPECT_EQ(throwFrames[2] - throwFrames[1], 1);
  EXPECT_EQ(p.beedsHolding, 7);
  ASSERT_EQ(p.collectedBalls.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.collectedBalls[i], stack[i]);
  for (int i = 0; i < 3; ++i) {
    Beed& bead = *g.findBeedById(total - 3 + i);
    EXPECT_FALSE(bead.numberInstance->activeSelf()) << i;  // revealed on landing
    EXPECT_FALSE(stack[9 - i]->activeSelf());              // and the ball is back in the pool
  }
  EXPECT_EQ(g.beedsRevealed, total);
  EXPECT_FLOAT_EQ(level().beedsPasted(), 3);
  EXPECT_FLOAT_EQ(p.progressImg->fillAmount, 3 / level().totalBeeds());
  EXPECT_EQ(p.progressTxt->text, "07%");  // 3 of 42, two digits at least
  EXPECT_FLOAT_EQ(box(id).progress(), static_cast<float>(total));
  EXPECT_EQ(box(id).percentTxt->text, "100%");
  EXPECT_FALSE(box(id).locked());
  EXPECT_TRUE(box(1).locked());
  EXPECT_TRUE(box(2).locked());
  EXPECT_TRUE(Highlighted());
  EXPECT_EQ(GameManager::status(), GameManager::Status::NOT_STARTED);  // the picture is not done

  // The bin takes the rest and releases the boxes.
  Place(Layout::kBinCentre);
  p.OnWalkStopped();
  ASSERT_TRUE(StepUntil([&] { return !p.drainCor.running(); }));
  EXPECT_EQ(p.beedsHolding, 0);
  EXPECT_EQ(LockedBoxes(), 0);
  EXPECT_FALSE(Highlighted());
}

TEST_F(Delivering, NothingCollectedOnlyMovesTheCharacter) {
  Player& p = player();
  p.maxIndicator->gameObject().SetActive(true);
  box(2).UpdateLock(true);
  Place({2, 0, 4});
  p.OnWalkStopped();
  ASSERT_TRUE(StepUntil([&] { return !p.dropCor.running(); }, 20));
  EXPECT_NEAR(character().position().z, Layout::kDeliveryPoint.z, 1e-5);
  EXPECT_FALSE(p.maxIndicator->gameObject().activeSelf());
  EXPECT_TRUE(box(2).locked());  // no group: no unlock either
  EXPECT_FLOAT_EQ(level().beedsPasted(), 0);
}

// On 60 Hz frames: 0.05 s is three frames.
TEST_F(Delivering, TheBinDrainsTenBallsOneEveryTwentiethOfASecond) {
  Player& p = player();
  CollectFrom(1);
  ASSERT_EQ(p.collectedBalls.size(), 10u);
  std::vector<Ref<GameObject>> stack = p.collectedBalls;
  Place(Layout::kBinCentre);
  ASSERT_EQ(p.playerMode, Player::PlayerMode::DRAIN);

  std::map<GameObject*, double> left, back;
  double unlocked = -1, cleared = -1;
  const double t0 = engine->time;
  p.OnWalkStopped();
  ASSERT_TRUE(StepUntil(
      [&] {
        double t = engine->time - t0;
        for (auto& b : stack) {
          bool carried =
              std::find(p.collectedBalls.begin(), p.collectedBalls.end(), b) != p.collectedBalls.end();
          if (!carried && !left.count(b.get())) left[b.get()] = t;
          if (!b->activeSelf() && !back.count(b.get())) back[b.get()] = t;
        }
        if (unlocked < 0 && LockedBoxes() == 0) unlocked = t;
        if (cleared < 0 && !Highlighted()) cleared = t;
        return back.size() == 10 && !p.drainCor.running();
      },
      600, 1.0 / 60));
  // Last landed leaves first; each jump takes 0.3 s on the physics step.
  double previous = -1;
  for (int i = 9; i >= 0; --i) {
    SCOPED_TRACE(i);
    double l = left[stack[i].get()];
    if (previous >= 0) {
      EXPECT_NEAR(l - previous, 0.05, 1e-6);
    }
    previous = l;
    EXPECT_GE(back[stack[i].get()] - l, 0.3 - 1e-6);
    EXPECT_LE(back[stack[i].get()] - l, 0.3 + 0.02 + 1e-6);
  }
  EXPECT_NEAR(unlocked - previous, 0.05, 1e-6);  // the pass after the last ball
  EXPECT_NEAR(cleared - previous, 0.05, 1e-6);
  EXPECT_EQ(p.beedsHolding, 0);
  EXPECT_EQ(pool().Size(), 30);
}

// The bin's zone is 4 by 2.6 on the ground; a stop drains when the character stands within
// 0.5 of it, wherever it has walked since entering.
TEST_F(Delivering, TheBinDrainsWithinHalfAUnitOfItsZone) {
  Player& p = player();
  const float halfX = Layout::kBinZoneSize.x / 2, halfZ = Layout::kBinZoneSize.z / 2;
  struct Case {
    Vector3 offset;  // from the bin's centre
    bool drains;
  } cases[] = {
      {{0, 0, 0}, true},
      {{halfX + 0.45f, 0, 0}, true},
      {{halfX + 0.55f, 0, 0}, false},
      {{0, 0, -halfZ - 0.45f}, true},
      {{0, 0, -halfZ - 0.55f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset.x << ", " << c.offset.z);
    Place(Layout::kBinCentre);
    ASSERT_EQ(p.playerMode, Player::PlayerMode::DRAIN);
    character().SetPosition(Layout::kBinCentre + c.offset);
    p.OnWalkStopped();
    EXPECT_EQ(p.drainCor.running(), c.drains);
    ASSERT_TRUE(StepUntil([&] { return !p.drainCor.running(); }, 20));
  }
}

// Balls still jumping onto the stack count as carried: the bin then leaves the boxes locked
// and the group lit.
TEST_F(Delivering, TheBinUnlocksOnlyWhenNothingIsCarried) {
  Player& p = player();
  for (int holding : {2, 0}) {
    SCOPED_TRACE(holding);
    GameManager::LockAllBoxesButThis(1);
    level().Highlight(true, 1);
    p.beedsHolding = holding;
    Place(Layout::kBinCentre);
    p.OnWalkStopped();
    ASSERT_TRUE(StepUntil([&] { return !p.drainCor.running(); }, 20));
    EXPECT_EQ(LockedBoxes(), holding > 0 ? 2 : 0);
    EXPECT_EQ(Highlighted(), holding > 0);
    EXPECT_EQ(p.beedsHolding, holding);
  }
}

}  // namespace
}  // namespace bq
