// Joystick movement: walk events from the pointer, the body driven every physics step.
#include <gtest/gtest.h>

#include "motion/infinity_control.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace bq {
namespace {

class Steering : public testing::EngineTest {
 protected:
  Rigidbody* rb = nullptr;
  InfinityControl* ic = nullptr;
  Joystick* stick = nullptr;
  int started = 0, stopped = 0;
  const Vector2 at{200, 300};

  void SetUp() override {
    Build([&] {
      GameObject& c = GameObject::Create("Character");
      rb = &c.AddComponent<Rigidbody>();
      rb->SetUseGravity(false);
      c.AddComponent<SphereCollider>();
      ic = &c.AddComponent<InfinityControl>();
      ic->mode = InfinityControl::Mode::Rigidbody;
      stick = &GameObject::Create("Stick").AddComponent<Joystick>();
      ic->joystick = stick;
    });
    ic->onWalkStarted.AddListener([this] { ++started; });
    ic->onWalkStopped.AddListener([this] { ++stopped; });
  }
  // Frames of exactly one physics step.
  void Frames(int n) { Step(n, 0.02); }
  // Drags the held pointer by (dx, dy) pixels from the press point: far enough deflects fully.
  void Drag(float dx, float dy) { InputSystem::Get().MoveTo(at + Vector2{dx, dy}); }
  // The press lands on its own frame, so the drag starts from it.
  void Press() {
    InputSystem::Get().Press(at);
    Frames(1);
  }
  void Release() { InputSystem::Get().Release(at); }
  float Heading() { return rb->rotation().eulerAngles().y; }
};

TEST_F(Steering, APressAndAReleaseInOneFrameCountAsAPressOnly) {
  InputSystem::Get().Press(at);
  Release();
  Frames(3);
  EXPECT_TRUE(ic->pressed());
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 0);
  Release();
  Frames(1);
  EXPECT_FALSE(ic->pressed());
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 1);
}

TEST_F(Steering, TheStickDrivesTheBodyAndTurnsItTowardsTheWalk) {
  Press();
  Drag(400, 0);  // screen right: world +x
  Frames(2);
  EXPECT_NEAR(Vector3::Distance(ic->direction(), {1, 0, 0}), 0, 1e-6);
  EXPECT_NEAR(Vector3::Distance(rb->velocity(), {5, 0, 0}), 0, 1e-4);
  // Blending by 0.2 of the way per step: the heading climbs towards 90 degrees and gets there.
  float last = Heading();
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    EXPECT_GT(Heading(), last + 0.5f);
    last = Heading();
  }
  Frames(40);
  EXPECT_NEAR(Heading(), 90, 0.1);

  // Screen up is world +z; the stick centred while held stops the body and keeps the facing.
  Drag(0, 400);
  Frames(2);
  EXPECT_NEAR(Vector3::Distance(rb->velocity(), {0, 0, 5}), 0, 1e-4);
  Drag(0, 0);
  Frames(2);
  EXPECT_EQ(ic->direction(), Vector3::zero());
  float facing = Heading();
  Frames(5);
  EXPECT_NEAR(Vector3::Distance(rb->velocity(), Vector3::zero()), 0, 1e-6);
  EXPECT_FLOAT_EQ(Heading(), facing);
}

TEST_F(Steering, AfterAReleaseTheLastDirectionKeepsDriving) {
  for (bool stopOnRelease : {false, true}) {
    SCOPED_TRACE(stopOnRelease);
    ic->stopOnRelease = stopOnRelease;
    Press();
    Drag(-400, 0);
    Frames(2);
    Release();
    Frames(1);
    ASSERT_FALSE(ic->pressed());
    rb->SetVelocity({0, 0, 1});
    Frames(2);
    // Without stopOnRelease the step keeps setting the velocity; with it the body is left alone.
    Vector3 want = stopOnRelease ? Vector3{0, 0, 1} : Vector3{-5, 0, 0};
    EXPECT_NEAR(Vector3::Distance(rb->velocity(), want), 0, 1e-4);
    EXPECT_NEAR(Vector3::Distance(ic->direction(), {-1, 0, 0}), 0, 1e-6);
  }
}

TEST_F(Steering, TransformModeMovesNothingButRaisesTheEvents) {
  ic->mode = InfinityControl::Mode::Transform;
  Vector3 start = rb->transform().position();
  Quaternion facing = rb->transform().rotation();
  Press();
  Drag(400, 400);
  Frames(10);
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(ic->pressed());
  EXPECT_GT(ic->direction().sqrMagnitude(), 0.9f);
  Release();
  Frames(10);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(rb->transform().position(), start);
  EXPECT_EQ(rb->transform().rotation(), facing);
  EXPECT_EQ(rb->velocity(), Vector3::zero());
}

TEST_F(Steering, StopControlWhileHeldKeepsThePressAndTheDrive) {
  Press();
  Drag(0, 400);
  Frames(2);
  ic->StopControl();
  EXPECT_FALSE(ic->controlCor().started());
  Drag(400, 0);  // no longer read
  Release();
  Frames(5);
  EXPECT_TRUE(ic->pressed());
  EXPECT_EQ(stopped, 0);
  EXPECT_NEAR(Vector3::Distance(rb->velocity(), {0, 0, 5}), 0, 1e-4);
  Press();
  Frames(2);
  EXPECT_EQ(started, 1);
}

TEST_F(Steering, AHiddenJoystickStillLetsPressesAndReleasesThrough) {
  ic->EnableJoystick(false);
  EXPECT_FALSE(stick->gameObject().activeSelf());
  Press();
  Drag(400, 0);
  Frames(2);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ic->direction(), Vector3::zero());  // a hidden stick reads centred
  EXPECT_EQ(rb->velocity(), Vector3::zero());
  Release();
  Frames(1);
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(ic->controlCor().running());
}

}  // namespace
}  // namespace bq
