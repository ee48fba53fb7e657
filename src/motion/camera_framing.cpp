#include "motion/camera_framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bq::Framing {

Quaternion Tilt(float pitch) { return Quaternion::Euler(pitch, 0, 0); }

Vector3 Fit(const std::vector<Vector3>& points, float pitch, float fov, float aspect, Window w) {
  if (points.empty()) return {};
  const Quaternion q = Tilt(pitch);
  const Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
  // The window's edges as slopes of the view (x / depth, y / depth).
  const float tv = std::tan(fov * Mathf::Deg2Rad * 0.5f), th = tv * aspect;
  const float tL = th * (1 - 2 * w.left), tR = th * (2 * w.right - 1);
  const float tB = tv * (1 - 2 * w.bottom), tT = tv * (2 * w.top - 1);
  // In the camera's axes a point is (px - a, py - b, pz - d) for a camera at
  // a r + b u + d f; each edge is a linear bound on (a, d) or (b, d).
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float Mx = -kInf, mx = kInf, My = -kInf, my = kInf;
  for (const Vector3& p : points) {
    const float px = Vector3::Dot(p, r), py = Vector3::Dot(p, u), pz = Vector3::Dot(p, f);
    Mx = std::max(Mx, px - tR * pz), mx = std::min(mx, px + tL * pz);
    My = std::max(My, py - tT * pz), my = std::min(my, py + tB * pz);
  }
  const float d = std::min((mx - Mx) / std::max(tL + tR, 1e-6f), (my - My) / std::max(tB + tT, 1e-6f));
  const float a = ((Mx + tR * d) + (mx - tL * d)) * 0.5f;
  const float b = ((My + tT * d) + (my - tB * d)) * 0.5f;
  return r * a + u * b + f * d;
}

void AddSlack(std::vector<Vector3>& points, Vector3 lo, Vector3 hi) {
  const size_t n = points.size();
  points.reserve(n * 5);
  for (size_t i = 0; i < n; ++i) {
    const Vector3 p = points[i];
    for (Vector3 s : {Vector3{lo.x, 0, lo.z}, Vector3{hi.x, 0, lo.z}, Vector3{lo.x, 0, hi.z}, Vector3{hi.x, 0, hi.z}})
      points.push_back(p - s);
  }
}

void AddBox(std::vector<Vector3>& points, Vector3 lo, Vector3 hi) {
  for (int i = 0; i < 8; ++i)
    points.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
}

}  // namespace bq::Framing
