/*
 * Turns the primary pointer's drag into a stick position. Sample caches the press point, drag and
 * direction at most once per frame, and the accessors call it before reading those. An external
 * direction overrides direction() and handle(), but leaves tracking and the origin to the pointer.
 */
#include "platform/joystick.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace bq {

namespace {
Vector2 CapLength(Vector2 v) { return v.sqrMagnitude() > 1 ? v.normalized() : v; }
}  // namespace

void Joystick::Sample() const {
  Engine& e = Engine::current();
  // Input of a frame becomes visible after its physics steps; sampling there
  // would consume last frame's press a second time.
  if (e.inPhysicsStep || sampledFrame_ == e.frameCount || !isActiveAndEnabled()) return;
  sampledFrame_ = e.frameCount;

  const InputState& in = InputSystem::Get().state();
  if (in.pointerDown) {
    tracking_ = true;
    origin_ = in.pointerPosition;
  }
  if (!in.pointerHeld) tracking_ = false;

  drag_ = {};
  direction_ = {};
  // A gesture zeroes the output but keeps tracking_ and origin_, so a pointer still held
  // afterwards steers from the same press point.
  if (!tracking_ || in.gesture) return;
  float scale = CanvasScaleOf(gameObject());
  float r = radius * scale;
  if (r <= 0) return;
  // With radius 150 and scale 0.5, r is 75: a 90-pixel drag gives 1.2, capped to 1, and the knob
  // stops at 75 pixels.
  Vector2 d = (in.pointerPosition - origin_) / r;
  d = CapLength(d);
  drag_ = d * r;
  direction_ = d.sqrMagnitude() < deadZone * deadZone ? Vector2{} : d;
}

Vector2 Joystick::direction() const {
  if (!isActiveAndEnabled()) return {};
  if (external_) return CapLength(*external_);
  Sample();
  return direction_;
}

bool Joystick::visible() const {
  if (!isActiveAndEnabled()) return false;
  Sample();
  return tracking_ && !InputSystem::Get().state().gesture;
}

Vector2 Joystick::origin() const {
  Sample();
  return origin_;
}

Vector2 Joystick::handle() const {
  Sample();
  if (external_) return origin_ + CapLength(*external_) * (radius * CanvasScaleOf(gameObject()));
  return origin_ + drag_;
}

void Joystick::Update() { Sample(); }

void Joystick::OnDisable() {
  // A pointer held through disabling does not steer again until a new press.
  tracking_ = false;
  drag_ = {};
  direction_ = {};
}

}  // namespace bq
