// The follow camera: the smoothing step, limits and locks, and the view switches.
#include <gtest/gtest.h>

#include <cmath>

#include "motion/racer_camera.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

using CameraType = RacerCamera::CameraType;

float Gap(Vector3 a, Vector3 b) { return Vector3::Distance(a, b); }

// SmoothDamp updates the velocity it is given, so one variable v has to carry through each case's
// steps; a fresh velocity per step would test a different motion.
TEST(SmoothingStep, ApproachesWithoutPassingTheGoal) {
  struct Case {
    const char* what;
    Vector3 current, goal, velocity;
    float smoothTime;
    bool snaps;  // the guard puts the result on the goal and stops
  };
  // The passing case moves at 200 units a second, so an undamped 0.02 s step would cover 4 units
  // with the goal 1 away, and the guard steps in. A smoothing time of 0 is accepted too, and must
  // still give an ordinary step towards the goal.
  const Case cases[] = {
      {"at rest", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 0.05f, false},
      {"already moving towards", {0, 0, 0}, {0, 2, -2}, {0, 3, -3}, 0.25f, false},
      {"fast enough to pass", {0, 0, 0}, {1, 0, 0}, {200, 0, 0}, 0.05f, true},
      {"no smoothing time", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vector3 v = c.velocity;
    Vector3 r = RacerCamera::SmoothDamp(c.current, c.goal, v, c.smoothTime, 0.02f);
    if (c.snaps) {
      EXPECT_EQ(r, c.goal);
      EXPECT_EQ(v, Vector3::zero());
      continue;
    }
    EXPECT_LT(Gap(r, c.goal), Gap(c.current, c.goal));
    EXPECT_GT(Vector3::Dot(v, c.goal - c.current), 0);
    // Followed to the end it never passes the goal and comes to rest on it.
    float last = Gap(r, c.goal);
    // 200 steps of 0.02 s are 4 s, 16 times the longest smoothing time in the table.
    for (int i = 0; i < 200; ++i) {
      r = RacerCamera::SmoothDamp(r, c.goal, v, c.smoothTime, 0.02f);
      // The dot product turns positive once r lies beyond the goal: with the goal at x = 1, x =
      // 0.9 gives -0.1 and x = 1.1 gives +0.1.
      EXPECT_LE(Vector3::Dot(c.goal - c.current, r - c.goal), 0);
      EXPECT_LE(Gap(r, c.goal), last + 1e-6f);
      last = Gap(r, c.goal);
    }
    EXPECT_LT(last, 1e-4f);
  }
}

// The camera is a child of the rig. Following moves the rig, while a view switch sets the camera's
// local pose, so the tests read the two separately.
class FollowCamera : public testing::EngineTest {
 protected:
  RacerCamera* rig = nullptr;
  Camera* cam = nullptr;
  Transform* body = nullptr;
  // Same pose and field of view as the camera gets in SetUp, so a switch that must do nothing can
  // be checked against this view.
  const RacerCamera::CameraLocation launch{CameraType::LAUNCH, {0, 10, -5}, {30, 0, 0}, 60};
  const RacerCamera::CameraLocation end{CameraType::END, {0, 20, 1}, {72, 0, 0}, 50};

  void SetUp() override {
    // As the game runs them: tweens on the physics step, in real time.
    Tweens::defaults().update = TweenUpdate::Fixed;
    Tweens::defaults().ignoreTimeScale = true;
    Build([&] {
      rig = &GameObject::Create("Rig").AddComponent<RacerCamera>();
      GameObject& c = GameObject::Create("Main Camera", &rig->transform());
      c.tag = "MainCamera";
      c.transform().SetLocalPosition(launch.position);
      c.transform().SetLocalEulerAngles(launch.rotation);
      cam = &c.AddComponent<Camera>();
      cam->fieldOfView = 60;
      body = &GameObject::Create("Body").transform();
    });
    rig->playerBody = body;
    rig->cameraLocations = {launch, end};
  }
  // Each frame is as long as one physics step, so n counts follow steps and switch passes as well
  // as frames.
  void Steps(int n) { Step(n, 0.02); }
  Transform& camera() { return cam->transform(); }
};

// The body stands at (-5, 2, 10). Limits hold x and z but not y: with -2..2 and -1..3 the rig ends
// at x = -2, z = 3 and still takes the body's y of 2. Where the limits cross, the lower one wins,
// so z ends at 5 and not at 1.
TEST_F(FollowCamera, FollowKeepsLockedAxesAndLimits) {
  struct Case {
    const char* what;
    bool lockY, limited;
    Vector3 minLimit, maxLimit, want;
  };
  // The height differs from the body's 2, so a locked y shows as 4.
  const Vector3 start{0, 4, 0};
  const Case cases[] = {
      {"free", false, false, {}, {}, {-5, 2, 10}},
      {"y locked", true, false, {}, {}, {-5, 4, 10}},
      {"inside the limits", false, true, {-2, 0, -1}, {2, 0, 3}, {-2, 2, 3}},
      {"lower limit above the upper", false, true, {3, 0, 5}, {1, 0, 1}, {3, 2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig->transform().SetPosition(start);
    // The velocity outlives a case; left over, it would push the rig at the start of the next one.
    rig->cameraVelocity = Vector3::zero();
    rig->follow = true;
    rig->lockYPosition = c.lockY;
    rig->navigLimited = c.limited;
    rig->minLimit = c.minLimit;
    rig->maxLimit = c.maxLimit;
    body->SetPosition({-5, 2, 10});
    Steps(300);
    EXPECT_LT(Gap(rig->transform().position(), c.want), 1e-3f);
  }
}

TEST_F(FollowCamera, TheVelocityWaitsWhileFollowIsOff) {
  body->SetPosition({6, 0, 0});
  rig->follow = true;
  Steps(3);
  Vector3 v = rig->cameraVelocity;
  // Without real speed here, the later comparisons would hold even if the velocity had been
  // cleared.
  ASSERT_GT(v.x, 0);
  rig->follow = false;
  Vector3 at = rig->transform().position();
  Steps(10);
  EXPECT_EQ(rig->cameraVelocity, v);
  EXPECT_EQ(rig->transform().position(), at);
  rig->follow = true;
  // Worked out before the step, from the held position and velocity. The call also changes v, so v
  // no longer equals the rig's held velocity after this line.
  Vector3 expected = RacerCamera::SmoothDamp(at, body->position(), v, rig->cameraSmoothTime, 0.02f);
  Steps(1);
  EXPECT_LT(Gap(rig->transform().position(), expected), 1e-6f);
}

TEST_F(FollowCamera, RotateLocksAndRevolve) {
  body->SetRotation(Quaternion::Euler(30, 60, 0));
  rig->rotate = true;
  rig->lockYRotation = true;
  Steps(5);
  Quaternion q = rig->transform().rotation();
  // The lock is checked on the quaternion's own y component, not on an Euler angle. Unlocked, it
  // would head for sin 30° times cos 15°, about 0.48.
  EXPECT_EQ(q.y, 0);
  EXPECT_NE(q.x, 0);

  rig->rotate = false;
  // Revolving adds to the present rotation, so the rig starts from identity for the yaw to read as
  // the angle turned.
  rig->transform().SetRotation(Quaternion::identity());
  rig->revolve = true;
  Steps(50);  // 1 s: 10 degrees about its own up axis
  EXPECT_NEAR(rig->transform().rotation().eulerAngles().y, 10, 1e-3);
}

// The callback does not run when the view is missing, so a caller can't count on it to continue.
TEST_F(FollowCamera, ASwitchToAMissingViewDoesNothing) {
  rig->cameraLocations = {launch};
  for (bool tween : {false, true}) {
    int calls = 0;
    rig->SwitchCamera(CameraType::END, tween, 0.5f, [&] { ++calls; });
    // 0.8 s, longer than the 0.5 s asked for, so a late effect of the timed switch would show as
    // well.
    Steps(40);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(rig->transition);
    EXPECT_EQ(camera().localPosition(), launch.position);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
  }
}

// The order inside the call is pose, callback, field of view, then the end of the transition. A
// callback therefore sees the new pose with the old field of view, and transition still true.
TEST_F(FollowCamera, AnInstantSwitchCompletesInsideTheCall) {
  rig->offset = {0, 1, 0};
  rig->targetOffset = {0, 5, 0};
  bool transitionInCallback = false;
  float fovInCallback = 0;
  Vector3 poseInCallback;
  int calls = 0;
  rig->SwitchCamera(CameraType::END, false, 0.5f, [&] {
    ++calls;
    transitionInCallback = rig->transition;
    fovInCallback = cam->fieldOfView;
    poseInCallback = camera().localPosition();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(transitionInCallback);
  EXPECT_EQ(poseInCallback, end.position);
  EXPECT_FLOAT_EQ(fovInCallback, 60);  // the field of view follows the callback
  EXPECT_FALSE(rig->transition);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
  EXPECT_NEAR(Quaternion::Angle(camera().localRotation(), Quaternion::Euler(end.rotation)), 0, 0.01);
  EXPECT_EQ(rig->offset, Vector3(0, 1, 0));  // only a timed switch moves the offset
}

TEST_F(FollowCamera, ATimedSwitchTakesWholeStepsAndMovesTheOffset) {
  rig->offset = {0, 1, 0};
  rig->targetOffset = {0, 6, 0};
  int calls = 0;
  // 0.05 s on 0.02 s steps: three passes, the first inside the call, the last clamped onto the view;
  // the callback follows the wait after the last pass.
  rig->SwitchCamera(CameraType::END, true, 0.05f, [&] { ++calls; });
  // Elapsed time over duration: 0.02 / 0.05 = 0.4, 0.04 / 0.05 = 0.8, and 0.06 / 0.05 = 1.2 is
  // held at 1.
  const float fractions[] = {0.4f, 0.8f, 1.0f};
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    if (pass > 0) Steps(1);
    float f = fractions[pass];
    EXPECT_LT(Gap(camera().localPosition(), launch.position + (end.position - launch.position) * f), 1e-5f);
    // The offset runs from 1 to 6 on the same fraction as the pose: 3 after the first pass, 5
    // after the second.
    EXPECT_NEAR(rig->offset.y, 1 + 5 * f, 1e-5);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(rig->transition);
  }
  EXPECT_NEAR(Quaternion::Angle(camera().localRotation(), Quaternion::Euler(end.rotation)), 0, 0.01);
  Steps(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(rig->transition);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
  EXPECT_EQ(camera().localPosition(), end.position);
  Steps(10);
  EXPECT_EQ(calls, 1);
}

TEST_F(FollowCamera, ATimedSwitchTakesCeilOfDurationOverStepPasses) {
  struct Case {
    float duration;
    int passes;
  };
  // 0.05 / 0.02 = 2.5 gives 3 passes and 0.01 / 0.02 = 0.5 gives 1. Whole multiples such as 0.1
  // must not gain a pass through rounding.
  for (Case c : {Case{0.05f, 3}, Case{0.1f, 5}, Case{0.5f, 25}, Case{1.0f, 50}, Case{0.01f, 1}}) {
    SCOPED_TRACE(c.duration);
    int calls = 0;
    rig->SwitchCamera(CameraType::END, true, c.duration, [&] { ++calls; });
    // One fewer than the passes, because the first has already run inside SwitchCamera; for 0.01 s
    // this is no step at all.
    Steps(c.passes - 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(camera().localPosition(), end.position);  // the last pass lands on the view
    Steps(1);
    EXPECT_EQ(calls, 1);
    // Puts the camera back at the launch view; otherwise the next case would start on the end view
    // and its position check would prove nothing.
    rig->SwitchCamera(CameraType::LAUNCH, false, 0, nullptr);
  }
}

// No pass is made, so pose and offset stay, yet the callback still runs and the transition ends
// before the call returns.
TEST_F(FollowCamera, ANegativeDurationEndsAtOnceWithoutMoving) {
  rig->offset = {0, 1, 0};
  rig->targetOffset = {0, 6, 0};
  int calls = 0;
  rig->SwitchCamera(CameraType::END, true, -1, [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(rig->transition);
  EXPECT_EQ(camera().localPosition(), launch.position);
  EXPECT_EQ(rig->offset, Vector3(0, 1, 0));
}

// A field of view of 0 in a view means "leave it as it is", for the instant and the timed switch
// alike.
TEST_F(FollowCamera, AViewWithoutFieldOfViewKeepsTheCurrentOne) {
  rig->cameraLocations = {{CameraType::END, {0, 20, 1}, {72, 0, 0}, 0}};
  rig->SwitchCamera(CameraType::END, false, 0, nullptr);
  rig->SwitchCamera(CameraType::END, true, 0.2f, nullptr);
  Steps(20);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
}

TEST_F(FollowCamera, SwitchPlayerLooksAroundThenFollowsTheNewFocus) {
  Transform& next = GameObject::Create("Next").transform();
  next.SetPosition({4, 0, 8});
  rig->follow = false;
  // Left on so that a rig still turning during the look-around would be noticed against the stored
  // facing.
  rig->revolve = true;
  Quaternion facing = rig->transform().rotation();
  rig->SwitchPlayer(next);
  EXPECT_TRUE(rig->transition);
  EXPECT_EQ(rig->PlayerBody(), nullptr);
  Steps(14);  // inside the 0.3 s look-around nothing of the rig moves
  EXPECT_EQ(rig->transform().rotation(), facing);
  EXPECT_EQ(rig->PlayerBody(), nullptr);
  // The 15th step completes 15 × 0.02 = 0.3 s. Only then is the new body set, and follow turned on
  // although it was off before.
  Steps(1);
  EXPECT_FALSE(rig->transition);
  EXPECT_EQ(rig->PlayerBody(), &next);
  EXPECT_TRUE(rig->follow);
  Vector3 look = (next.position() - camera().position()).normalized();
  // A dot product of 0.9999 allows the camera to be off by about 0.8 degrees.
  EXPECT_GT(Vector3::Dot(camera().forward(), look), 0.9999f);
}

TEST_F(FollowCamera, ARigDestroyedDuringTheLookAroundIsNotWrittenThrough) {
  Transform& next = GameObject::Create("Next").transform();
  next.SetPosition({4, 0, 8});
  rig->SwitchPlayer(next);
  // 0.1 s, a third of the look-around, so the tween is still under way when the rig goes.
  Steps(5);
  Destroy(rig);  // the camera object and its look-at tween stay
  Steps(20);     // the tween completes after the rig is gone
  EXPECT_GT(Vector3::Dot(camera().forward(), (next.position() - camera().position()).normalized()), 0.99f);
}

}  // namespace
}  // namespace bq
