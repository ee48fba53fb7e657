/*
 * Turns pointer presses and the joystick's direction into velocity and facing for a rigid body. A
 * routine started in Awake samples the input once per frame, and FixedUpdate applies the stored
 * direction on physics steps, whose rate may differ.
 */
#include "motion/infinity_control.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/physics.h"

namespace bq {

void InfinityControl::Awake() {
  rb_ = GetComponent<class Rigidbody>();
  StartControl();
}

void InfinityControl::StartControl() {
  // The check prevents a second loop, which would raise each walk event twice.
  if (!controlCor_.running()) controlCor_ = StartRoutine(Control());
}

Routine InfinityControl::Control() {
  for (;;) {
    if (Input::GetMouseButtonDown(0)) {
      pressed_ = true;
      pressedPosition_ = Input::mousePosition();
      onWalkStarted.Invoke();
    } else if (Input::GetMouseButtonUp(0)) {
      pressed_ = false;
      onWalkStopped.Invoke();
    }
    // A release leaves direction_ at its last value; only a held pointer updates it.
    if (pressed_) {
      Vector2 d = joystick ? joystick->direction() : Vector2{};
      direction_ = {d.x, 0, d.y};
    }
    co_await NextFrame();
  }
}

void InfinityControl::FixedUpdate() {
  if (mode != Mode::Rigidbody || !rb_) return;
  if (stopOnRelease && !pressed_) return;
  rb_->SetVelocity(direction_ * speed);
  // A direction near zero gives no heading to look along, so the body keeps its facing.
  if (direction_.sqrMagnitude() < 9.99999944e-11f) return;
  Quaternion target = Quaternion::LookRotation(direction_, Vector3::up());
  // At speed 5 and a step of 0.02 s, t is 0.2: a fifth of the remaining turn per step.
  float t = 2 * speed * Time::fixedDeltaTime();
  rb_->MoveRotation(Quaternion::Lerp(rb_->rotation(), target, t));
}

void InfinityControl::StopControl() {
  if (controlCor_.running()) StopRoutine(controlCor_);
  controlCor_.reset();
}

void InfinityControl::EnableJoystick(bool enable) {
  if (joystick) joystick->gameObject().SetActive(enable);
}

}  // namespace bq
