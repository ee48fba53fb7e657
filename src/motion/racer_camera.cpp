/*
 * Moves the camera rig after a focus object on each physics step, and poses the main camera on
 * request. FixedUpdate aims, follows and turns; SwitchCamera starts LocalTransition to bring the
 * main camera to a stored view, and SwitchPlayer changes the focus. They share the transition
 * flag, which holds back FixedUpdate's aiming while something else poses the main camera. With no
 * focus object FixedUpdate does nothing.
 */
#include "motion/racer_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui_tweens.h"

namespace bq {

namespace {
Transform* MainCameraTransform() {
  Camera* c = Camera::main();
  return c ? &c->transform() : nullptr;
}
}  // namespace

Vector3 RacerCamera::SmoothDamp(Vector3 current, Vector3 goal, Vector3& v, float smoothTime, float dt) {
  float s = std::max(0.0001f, smoothTime);
  float omega = 2.0f / s;
  float x = omega * dt;
  float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - goal;
  Vector3 temp = (v + change * omega) * dt;
  v = (v - temp * omega) * k;
  Vector3 result = goal + (change + temp) * k;
  // Positive when the step has gone past the goal; landing on it and dropping the speed prevents
  // swinging back and forth.
  if (Vector3::Dot(goal - current, result - goal) > 0) {
    result = goal;
    v = Vector3::zero();
  }
  return result;
}

void RacerCamera::FixedUpdate() {
  if (!playerBody) return;
  Transform& body = *playerBody;
  if (lookAt && !transition)
    if (Transform* cam = MainCameraTransform()) cam->LookAt(body.position() + offset, Vector3::up());
  if (follow) {
    Vector3 goal = body.position();
    Vector3 own = transform().position();
    // A locked axis takes the rig's own coordinate as its goal, leaving the damping no distance to
    // close there.
    if (lockXPosition) goal.x = own.x;
    if (lockYPosition) goal.y = own.y;
    if (lockZPosition) goal.z = own.z;
    // Comes after the locks, so a rig locked on x or z outside the limits is still drawn inside
    // them. Height is not limited.
    if (navigLimited) {
      goal.x = std::max(std::min(goal.x, maxLimit.x), minLimit.x);
      goal.z = std::max(std::min(goal.z, maxLimit.z), minLimit.z);
    }
    transform().SetPosition(SmoothDamp(own, goal, cameraVelocity, cameraSmoothTime, Time::fixedDeltaTime()));
  }
  if (rotate) {
    // A fixed share of the remaining turn per step, so the turning speed depends on the physics
    // step rate.
    Quaternion q = Quaternion::Slerp(transform().rotation(), body.rotation(), 0.12f);
    // With x and z cleared only a turn about the vertical axis is left, but its length is no
    // longer 1 until it is normalised.
    if (lockXRotation) q.x = 0;
    if (lockYRotation) q.y = 0;
    if (lockZRotation) q.z = 0;
    transform().SetRotation(q);  // the transform normalises what it is given
  }
  if (revolve) transform().Rotate(0, 10 * Time::fixedDeltaTime(), 0);
}

void RacerCamera::SwitchCamera(CameraType type, bool tween, float tweenDuration, std::function<void()> callback) {
  auto it = std::find_if(cameraLocations.begin(), cameraLocations.end(),
                         [&](const CameraLocation& l) { return l.cameraType == type; });
  // A type with no stored view changes nothing, and the callback is not called.
  if (it == cameraLocations.end()) return;
  CameraLocation entry = *it;
  Camera* cam = Camera::main();
  if (tween) {
    StartRoutine(LocalTransition(entry, tweenDuration, std::move(callback)));
    if (entry.fov > 0 && cam) Tweens::FieldOfView(*cam, entry.fov, tweenDuration);
  } else {
    StartRoutine(LocalTransition(entry, 0, std::move(callback)));
    if (entry.fov > 0 && cam) cam->fieldOfView = entry.fov;
  }
}

Routine RacerCamera::LocalTransition(CameraLocation location, float duration, std::function<void()> callback) {
  transition = true;
  Transform* cam = MainCameraTransform();
  if (duration == 0) {
    if (cam) {
      cam->SetLocalPosition(location.position);
      cam->SetLocalRotation(Quaternion::Euler(location.rotation));
    }
    if (callback) callback();
    transition = false;
    co_return;
  }
  // ceil(duration / step) passes, counted in whole steps: a float clock summing 0.02 overshoots
  // (1 s would take 51 passes).
  const double step = engine().settings.fixedDeltaTime;
  // The 1e-6 absorbs rounding just above a whole count. A negative duration or a step of 0 gives
  // no passes, so only the callback runs.
  const int passes =
      duration > 0 && step > 0 ? std::max(1, static_cast<int>(std::ceil(duration / step - 1e-6))) : 0;
  Vector3 startPos = cam ? cam->localPosition() : Vector3{};
  Quaternion startRot = cam ? cam->localRotation() : Quaternion{};
  Vector3 startOffset = offset;
  Quaternion endRot = Quaternion::Euler(location.rotation);
  for (int pass = 1; pass <= passes; ++pass) {
    // 0.05 s at a step of 0.02 s takes 3 passes at 0.4, 0.8 and 1.2; the clamp makes the last one
    // land exactly on the view.
    float f = Mathf::Clamp01(static_cast<float>(pass * step / duration));
    // Looked up again on each pass, since the main camera may have changed or gone during the
    // wait.
    cam = MainCameraTransform();
    if (cam) {
      cam->SetLocalPosition(startPos + (location.position - startPos) * f);
      cam->SetLocalRotation(Quaternion::Lerp(startRot, endRot, f));
    }
    offset = startOffset + (targetOffset - startOffset) * f;
    // Replaces the rotation blended above, so with lookAt on the camera keeps facing the focus
    // object while it moves.
    if (lookAt && cam && playerBody) cam->LookAt(playerBody->position() + offset, Vector3::up());
    co_await WaitForFixedUpdate();
  }
  if (callback) callback();
  transition = false;
}

void RacerCamera::SwitchTarget(Transform& target, float seconds) {
  if (!playerBody) return;
  playerBody->SetParent(&target, true);
  if (seconds > 0) Tweens::LocalMove(*playerBody, Vector3::zero(), seconds);
  else playerBody->SetLocalPosition(Vector3::zero());
}

void RacerCamera::SwitchPlayer(Transform& newTransform) {
  transition = true;
  // Taken once: movement of the new object during the tween does not shift the aim.
  Vector3 aim = newTransform.position() + offset;
  playerBody = nullptr;
  Transform* cam = MainCameraTransform();
  if (!cam) return;
  // References that can be tested, because the rig may be gone when the tween completes.
  Ref<Transform> next = &newTransform;
  Ref<RacerCamera> self = this;
  Tweens::LookAt(*cam, aim, 0.3f).OnComplete([self, next] {
    if (!self) return;
    self->transition = false;
    self->playerBody = next;
    self->follow = true;
  });
}

}  // namespace bq
