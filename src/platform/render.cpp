/*
 * Finds the main camera and converts points between world space and screen pixels. Cameras join
 * the current engine's list as they wake, and main() searches it in that order. Both conversions
 * share one focal length and aspect ratio, so each undoes the other away from the camera plane.
 */
#include "platform/render.h"

#include <cmath>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"

namespace bq {

namespace {
// Cameras in the order they woke; dead entries are pruned on lookup.
struct CameraRegistry {
  std::vector<Ref<Camera>> cameras;
};
CameraRegistry& Registry() {
  return Engine::current().Store<CameraRegistry>();
}

// Scales a view-space slope to the -1..1 screen range: 90 degrees gives 1 / tan(45) = 1. The clamp
// keeps the tangent above zero and finite.
float FocalLength(float fovDegrees) {
  float half = Mathf::Clamp(fovDegrees, 1e-3f, 179.0f) * 0.5f * Mathf::Deg2Rad;
  return 1.0f / std::tan(half);
}
}  // namespace

void Camera::Awake() { Registry().cameras.emplace_back(this); }

Camera* Camera::main() {
  auto& list = Registry().cameras;
  // The loop below dereferences entries unchecked, so dead ones must go first.
  std::erase_if(list, [](const Ref<Camera>& c) { return !c; });
  for (auto& c : list)
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c.get();
  return nullptr;
}

float Camera::aspect() const {
  int h = Screen::height();
  return h > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(h) : 1.0f;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Transform& t = transform();
  Vector3 v = Quaternion::Inverse(t.rotation()) * (world - t.position());
  float f = FocalLength(fieldOfView);
  // Points on the camera plane have no projection; keep the result finite.
  float z = std::fabs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
  float ndcX = v.x * f / (aspect() * z);
  float ndcY = v.y * f / z;
  return {(ndcX + 1) * 0.5f * static_cast<float>(Screen::width()), (ndcY + 1) * 0.5f * static_cast<float>(Screen::height()),
          v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // A zero-sized screen falls back to the centre of the view instead of dividing by zero.
  float ndcX = w > 0 ? screen.x / w * 2 - 1 : 0;
  float ndcY = h > 0 ? screen.y / h * 2 - 1 : 0;
  float f = FocalLength(fieldOfView);
  Vector3 local{ndcX * aspect() * screen.z / f, ndcY * screen.z / f, screen.z};
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

}  // namespace bq
