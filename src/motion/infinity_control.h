#pragma once
// Turns the on-screen joystick into the character's walk: a press raises
// onWalkStarted, a release onWalkStopped, and while the pointer is held the
// stick's direction (screen right = world +x, screen up = world +z) drives the
// rigid body every physics step.
#include "platform/behaviour.h"
#include "platform/events.h"

namespace bq {

class Rigidbody;
class Joystick;

class InfinityControl : public Behaviour {
 public:
  enum class Mode { Transform = 0, Rigidbody = 1 };

  float speed = 5;
  Mode mode = Mode::Transform;
  bool stopOnRelease = false;
  Event<> onWalkStopped;
  Event<> onWalkStarted;
  Ref<Joystick> joystick;

  bool pressed() const { return pressed_; }
  Vector3 direction() const { return direction_; }
  Vector3 pressedPosition() const { return pressedPosition_; }
  RoutineHandle controlCor() const { return controlCor_; }

  void Awake() override;
  void FixedUpdate() override;
  // Stops the control routine for good.
  void StopControl();
  // Shows or hides the joystick.
  void EnableJoystick(bool enable);

 private:
  void StartControl();
  Routine Control();

  bool pressed_ = false;
  Vector3 pressedPosition_{};
  Vector3 lastPosition_{};
  Vector3 lastOffset_{};
  Quaternion lastRotation_{};
  RoutineHandle controlCor_;
  Vector3 direction_{};
  Ref<class Rigidbody> rb_;
};

}  // namespace bq
