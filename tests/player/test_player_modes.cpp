// The character's modes, zones and walk events, the move routine and the per-frame placement.
#include <gtest/gtest.h>

#include "stage/layout.h"
#include "motion/racer_camera.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "support/play_scene.h"

namespace bq {
namespace {

using Mode = Player::PlayerMode;
using testing::PlaySceneTest;

// The zones of the table: A and B unlocked supply boxes, L a locked one, the bin and the picture.
enum class Z { None, A, B, L, Bin, Pic };
enum class Ev { EnterBox, EnterLocked, EnterBin, EnterPic, LeaveBox, LeaveBin, LeavePic };

const char* Name(Ev e) {
  const char* n[] = {"enter box", "enter locked box", "enter bin",    "enter picture",
                     "leave box", "leave bin",        "leave picture"};
  return n[static_cast<int>(e)];
}

class PlayerModes : public PlaySceneTest {
 protected:
  void SetUp() override { Load(0); }
  Transform* ZoneTransform(Z z) {
    switch (z) {
      case Z::None: return nullptr;
      case Z::A: return &box(1).transform();
      case Z::B: return &box(2).transform();
      case Z::L: return &box(3).transform();
      case Z::Bin: return &bin().transform();
      case Z::Pic: return &pictureArea().transform();
    }
    return nullptr;
  }
  // Puts the character in `mode` as the zone entry that leads there leaves it.
  void Enter(Mode mode) {
    Player& p = player();
    p.playerMode = Mode::NONE;
    p.ringBox = nullptr;
    if (mode == Mode::COLLECT) p.OnTriggerEnter(Zone(box(1)));
    if (mode == Mode::DROP) p.OnTriggerEnter(Zone(pictureArea()));
    if (mode == Mode::DRAIN) p.OnTriggerEnter(Zone(bin()));
    ASSERT_EQ(p.playerMode, mode);
  }
  void Raise(Ev e) {
    Player& p = player();
    switch (e) {
      case Ev::EnterBox: p.OnTriggerEnter(Zone(box(2))); break;
      case Ev::EnterLocked: p.OnTriggerEnter(Zone(box(3))); break;
      case Ev::EnterBin: p.OnTriggerEnter(Zone(bin())); break;
      case Ev::EnterPic: p.OnTriggerEnter(Zone(pictureArea())); break;
      case Ev::LeaveBox: p.OnTriggerExit(Zone(box(1))); break;
      case Ev::LeaveBin: p.OnTriggerExit(Zone(bin())); break;
      case Ev::LeavePic: p.OnTriggerExit(Zone(pictureArea())); break;
    }
  }
  void ResetScales() {
    for (Box* b : {&box(1), &box(2), &box(3), &bin()}) {
      Tweens::Kill(*b->boundary);
      b->boundary->SetLocalScale(Vector3::one());
    }
  }
};

TEST_F(PlayerModes, StateMachineTable) {
  box(3).UpdateLock(true);
  struct Case {
    Mode from;
    Ev event;
    Mode to;
    Z recorded;
    float a, b, binScale;  // boundary scales of boxes A and B and of the bin afterwards
    bool logged;           // "recycle exit"
  };
  // Entering the mode's own zone first leaves A (COLLECT) or the bin (DRAIN) at 1.2.
  const Case cases[] = {
      {Mode::NONE, Ev::EnterBox, Mode::COLLECT, Z::B, 1, 1.2f, 1, false},
      {Mode::NONE, Ev::EnterLocked, Mode::NONE, Z::None, 1, 1, 1, false},
      {Mode::NONE, Ev::EnterBin, Mode::DRAIN, Z::Bin, 1, 1, 1.2f, false},
      {Mode::NONE, Ev::EnterPic, Mode::DROP, Z::Pic, 1, 1, 1, false},
      {Mode::NONE, Ev::LeaveBox, Mode::NONE, Z::None, 1, 1, 1, false},
      {Mode::NONE, Ev::LeaveBin, Mode::NONE, Z::None, 1, 1, 1, false},
      {Mode::NONE, Ev::LeavePic, Mode::NONE, Z::None, 1, 1, 1, false},

      {Mode::COLLECT, Ev::EnterBox, Mode::COLLECT, Z::A, 1.2f, 1, 1, false},
      {Mode::COLLECT, Ev::EnterLocked, Mode::COLLECT, Z::A, 1.2f, 1, 1, false},
      {Mode::COLLECT, Ev::EnterBin, Mode::DRAIN, Z::Bin, 1.2f, 1, 1.2f, false},
      {Mode::COLLECT, Ev::EnterPic, Mode::DROP, Z::Pic, 1.2f, 1, 1, false},
      {Mode::COLLECT, Ev::LeaveBox, Mode::NONE, Z::A, 1, 1, 1, false},
      {Mode::COLLECT, Ev::LeaveBin, Mode::COLLECT, Z::A, 1, 1, 1, true},
      {Mode::COLLECT, Ev::LeavePic, Mode::NONE, Z::A, 1.2f, 1, 1, false},

      {Mode::DROP, Ev::EnterBox, Mode::COLLECT, Z::B, 1, 1.2f, 1, false},
      {Mode::DROP, Ev::EnterLocked, Mode::DROP, Z::Pic, 1, 1, 1, false},
      {Mode::DROP, Ev::EnterBin, Mode::DRAIN, Z::Bin, 1, 1, 1.2f, false},
      {Mode::DROP, Ev::EnterPic, Mode::DROP, Z::Pic, 1, 1, 1, false},
      {Mode::DROP, Ev::LeaveBox, Mode::NONE, Z::Pic, 1, 1, 1, false},
      {Mode::DROP, Ev::LeaveBin, Mode::DROP, Z::Pic, 1, 1, 1, true},
      {Mode::DROP, Ev::LeavePic, Mode::NONE, Z::Pic, 1, 1, 1, false},

      {Mode::DRAIN, Ev::EnterBox, Mode::COLLECT, Z::B, 1, 1.2f, 1.2f, false},
      {Mode::DRAIN, Ev::EnterLocked, Mode::DRAIN, Z::Bin, 1, 1, 1.2f, false},
      {Mode::DRAIN, Ev::EnterBin, Mode::DRAIN, Z::Bin, 1, 1, 1.2f, false},
      {Mode::DRAIN, Ev::EnterPic, Mode::DROP, Z::Pic, 1, 1, 1.2f, false},
      {Mode::DRAIN, Ev::LeaveBox, Mode::NONE, Z::Bin, 1, 1, 1, false},
      {Mode::DRAIN, Ev::LeaveBin, Mode::DRAIN, Z::Bin, 1, 1, 1, true},
      {Mode::DRAIN, Ev::LeavePic, Mode::NONE, Z::Bin, 1, 1, 1.2f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << static_cast<int>(c.from) << ", " << Name(c.event));
    ResetScales();
    Enter(c.from);
    player().groupIndex = 7;
    Step(20);  // the 0.25 s scale tweens of the entry settle
    LogCapture capture;
    Raise(c.event);
    Step(20);
    EXPECT_EQ(player().playerMode, c.to);
    EXPECT_EQ(player().ringBox.get(), ZoneTransform(c.recorded));
    EXPECT_FLOAT_EQ(Scale(box(1)), c.a);
    EXPECT_FLOAT_EQ(Scale(box(2)), c.b);
    EXPECT_FLOAT_EQ(Scale(box(3)), 1);
    EXPECT_FLOAT_EQ(Scale(bin()), c.binScale);
    EXPECT_EQ(capture.Contains("recycle exit"), c.logged);
    // Only an accepted supply box entry takes the group id.
    EXPECT_EQ(player().groupIndex, c.recorded == Z::B ? box(2).id() : 7);
  }
}

TEST_F(PlayerModes, OnTopSwitchesModesButRecordsOnlyThePicture) {
  Player& p = player();
  p.collectionMode = Player::CollectionMode::ON_TOP;
  p.OnTriggerEnter(Zone(box(1)));
  EXPECT_EQ(p.playerMode, Mode::COLLECT);
  EXPECT_EQ(p.ringBox.get(), nullptr);
  p.OnTriggerEnter(Zone(bin()));
  EXPECT_EQ(p.playerMode, Mode::DRAIN);
  EXPECT_EQ(p.ringBox.get(), nullptr);
  Step(20);
  EXPECT_FLOAT_EQ(Scale(box(1)), 1);
  EXPECT_FLOAT_EQ(Scale(bin()), 1);
  p.OnTriggerEnter(Zone(pictureArea()));
  EXPECT_EQ(p.playerMode, Mode::DROP);
  EXPECT_EQ(p.ringBox.get(), &pictureArea().transform());

  // Standing in the bin (recorded through the picture) in ON_TOP never drains.
  Place(bin().transform().position());
  EXPECT_EQ(p.playerMode, Mode::DRAIN);
  p.OnWalkStopped();
  EXPECT_FALSE(p.drainCor.running());
  EXPECT_FALSE(p.dropCor.running());
  EXPECT_TRUE(p.rb->isKinematic());
}

TEST_F(PlayerModes, LeavingABoxAfterEnteringThePictureGivesNone) {
  Place(box(1).transform().position());
  ASSERT_EQ(player().playerMode, Mode::COLLECT);
  player().OnTriggerEnter(Zone(pictureArea()));
  ASSERT_EQ(player().playerMode, Mode::DROP);
  player().OnTriggerExit(Zone(box(1)));
  EXPECT_EQ(player().playerMode, Mode::NONE);
  EXPECT_EQ(player().ringBox.get(), &pictureArea().transform());
}

// Walking physically through the zones: only the character's collider reports them.
TEST_F(PlayerModes, WalkingThroughZonesRaisesTheirEvents) {
  Place(box(2).transform().position());
  EXPECT_EQ(player().playerMode, Mode::COLLECT);
  EXPECT_EQ(player().groupIndex, box(2).id());
  Place(Layout::kLane);
  EXPECT_EQ(player().playerMode, Mode::NONE);
  Place(Layout::kDeliveryPoint);
  EXPECT_EQ(player().playerMode, Mode::DROP);
  Place(Layout::kBinCentre);
  EXPECT_EQ(player().playerMode, Mode::DRAIN);
  Place(Layout::kLane);
  EXPECT_EQ(player().playerMode, Mode::DRAIN);  // leaving the bin keeps DRAIN
}

TEST_F(PlayerModes, WalkEvents) {
  Player& p = player();
  Animator& anim = *p.animator;
  p.OnWalkStarted();
  EXPECT_FALSE(p.rb->isKinematic());
  EXPECT_EQ(anim.GetFloat("Blend"), 1);
  // No zone recorded: a stop only toggles the body and the animation.
  p.OnWalkStopped();
  EXPECT_TRUE(p.rb->isKinematic());
  EXPECT_EQ(anim.GetFloat("Blend"), 0);
  EXPECT_FALSE(p.collectCor.running() || p.dropCor.running() || p.drainCor.running());
  EXPECT_EQ(LockedBoxes(), 0);

  // A full stack collects nothing and locks nothing.
  Place(box(1).transform().position());
  p.beedsHolding = p.capacity;
  p.OnWalkStopped();
  EXPECT_FALSE(p.collectCor.running());
  EXPECT_EQ(LockedBoxes(), 0);

  // A stop in an open box locks the others and collects; a walk start stops only the collection.
  p.beedsHolding = 0;
  p.OnWalkStopped();
  EXPECT_TRUE(p.collectCor.running());
  EXPECT_EQ(LockedBoxes(), static_cast<int>(level().orderedGroup.size()) - 1);
  EXPECT_FALSE(box(1).locked());
  RoutineHandle collect = p.collectCor;
  p.OnWalkStarted();
  EXPECT_FALSE(collect.running());
  EXPECT_FALSE(p.collectCor.running());
  EXPECT_EQ(LockedBoxes(),
            static_cast<int>(level().orderedGroup.size()) - 1);  // the lock stays until a drop or drain ends
}

TEST_F(PlayerModes, AStopInDrainModeDrainsOnlyNearTheBin) {
  Player& p = player();
  Place(Layout::kBinCentre);
  Place(Layout::kLane);
  ASSERT_EQ(p.playerMode, Mode::DRAIN);
  p.OnWalkStopped();
  EXPECT_FALSE(p.drainCor.running());
  EXPECT_FALSE(p.collectCor.running() || p.dropCor.running());

  // Re-entering the bin does not enlarge it again; a stop inside drains.
  Place(Layout::kBinCentre);
  Step(20);
  EXPECT_FLOAT_EQ(Scale(bin()), 1);
  p.OnWalkStopped();
  EXPECT_TRUE(p.drainCor.running());
}

TEST_F(PlayerModes, MarkerAndCoinPointFollowTheCharacter) {
  Player& p = player();
  for (bool shown : {false, true}) {
    p.maxIndicator->gameObject().SetActive(shown);
    p.maxIndicatorY = shown ? 7 : 2.1f;
    character().SetPosition({1.5f, 0, -4});
    character().SetRotation(Quaternion::Euler(0, 90, 0));
    Step();
    Vector3 c = character().position();
    Vector3 m = p.maxIndicator->position();
    EXPECT_FLOAT_EQ(m.x, c.x - 3);
    EXPECT_FLOAT_EQ(m.y, p.maxIndicatorY);
    EXPECT_FLOAT_EQ(m.z, c.z);
    Vector3 coin = p.coinTarget->position();
    Vector3 want = c - character().forward() * 2 + Vector3{0, 1, 0};
    EXPECT_NEAR(coin.x, want.x, 1e-5);
    EXPECT_NEAR(coin.y, want.y, 1e-5);
    EXPECT_NEAR(coin.z, want.z, 1e-5);
  }
  EXPECT_FLOAT_EQ(p.size, 0.2628752f * 1.1f);
}

// A move takes ceil(duration / step) steps, the first inside the call; it ends in the frame after the last.
TEST_F(PlayerModes, MoveTakesWholeSteps) {
  Player& p = player();
  for (float duration : {0.1f, 1.0f}) {
    SCOPED_TRACE(duration);
    int steps = static_cast<int>(std::lround(duration / 0.02f));
    RoutineHandle h = p.StartRoutine(p.Move({0, 0, 0}, {1, 0, 1}, duration));
    Step(steps - 1);
    EXPECT_TRUE(h.running());
    Step();
    EXPECT_FALSE(h.running());
  }
}

// The move routine advances its clock by the physics step once per frame, whatever the frame time.
TEST_F(PlayerModes, MoveStepsAlongTheWayThenHandsTheCameraBack) {
  Player& p = player();
  RacerCamera& cam = *GameManager::RacerCamera();
  Step(150);  // start-up fades are over
  const Vector3 from{-2, 0, 0.5f}, to{3, 0, 5.5f};
  struct Want {
    float fraction;
    bool tweenStarted;
  };
  struct Case {
    float duration;
    double frame;
  };
  for (Case c : {Case{0.05f, 0.02}, Case{0.05f, 1.0 / 60}, Case{0, 0.02}}) {
    SCOPED_TRACE(::testing::Message() << "duration " << c.duration << ", frame " << c.frame);
    character().SetPosition(from);
    cam.follow = true;
    size_t tweens = engine->activeTweenCount();
    // The first step runs inside the call: the snap to the target is overwritten at once.
    RoutineHandle h = p.StartRoutine(p.Move(from, to, c.duration));
    EXPECT_FALSE(cam.follow);
    std::vector<Want> steps = c.duration > 0
                                  ? std::vector<Want>{{0.4f, false}, {0.8f, false}, {1, false}, {1, true}}
                                  : std::vector<Want>{{1, true}};
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i + 1);
      if (i > 0) Step(1, c.frame);
      Vector3 at = character().position();
      Vector3 want = from + (to - from) * steps[i].fraction;
      EXPECT_NEAR(at.x, want.x, 1e-5);
      EXPECT_NEAR(at.z, want.z, 1e-5);
      EXPECT_EQ(engine->activeTweenCount(), tweens + (steps[i].tweenStarted ? 1 : 0));
    }
    EXPECT_EQ(h.started(), c.duration > 0);  // duration 0 ends within the first step
    EXPECT_FALSE(h.running());
    if (c.frame != 0.02) {
      Step(40, c.frame);
      EXPECT_TRUE(cam.follow);
      continue;
    }
    // The rig glides onto the character over 0.5 s (25 steps), then follows again.
    Step(24);
    EXPECT_FALSE(cam.follow);
    Step();
    EXPECT_TRUE(cam.follow);
    EXPECT_NEAR(cam.transform().position().x, to.x, 1e-4);
    EXPECT_NEAR(cam.transform().position().z, to.z, 1e-4);
  }
}

}  // namespace
}  // namespace bq
