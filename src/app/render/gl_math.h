#pragma once
// Matrices for the window back end. Everything stays in the engine's axes
// (x right, y up, z forward: left-handed); only the projection maps onto GL's
// clip space, so no mirroring happens anywhere before it.
#include <cmath>

#include "platform/math.h"

namespace bq::gfx {

// An affine transform: rows of [linear | translation], row-major 3x4.
struct Affine {
  float m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

  static Affine Trs(Vector3 t, Quaternion r, Vector3 s) {
    Vector3 cx = r * Vector3{s.x, 0, 0}, cy = r * Vector3{0, s.y, 0}, cz = r * Vector3{0, 0, s.z};
    Affine a;
    float v[12] = {cx.x, cy.x, cz.x, t.x, cx.y, cy.y, cz.y, t.y, cx.z, cy.z, cz.z, t.z};
    for (int i = 0; i < 12; ++i) a.m[i] = v[i];
    return a;
  }
  Affine operator*(const Affine& o) const {
    Affine r;
    for (int row = 0; row < 3; ++row) {
      const float* a = m + row * 4;
      for (int c = 0; c < 4; ++c)
        r.m[row * 4 + c] = a[0] * o.m[c] + a[1] * o.m[4 + c] + a[2] * o.m[8 + c] + (c == 3 ? a[3] : 0.0f);
    }
    return r;
  }
  Vector3 Point(Vector3 p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
  }
  Vector3 Vector(Vector3 v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
            m[8] * v.x + m[9] * v.y + m[10] * v.z};
  }
  Vector3 Column(int c) const { return {m[c], m[4 + c], m[8 + c]}; }
  Vector3 Translation() const { return Column(3); }
  // The inverse transpose of the linear part (row-major 3x3), for normals;
  // zero for a degenerate transform.
  void NormalMatrix(float out[9]) const {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    float k = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // Cofactor matrix divided by the determinant is the inverse transpose.
    out[0] = A * k, out[1] = B * k, out[2] = C * k;
    out[3] = -(b * i - c * h) * k, out[4] = (a * i - c * g) * k, out[5] = -(a * h - b * g) * k;
    out[6] = (b * f - c * e) * k, out[7] = -(a * f - c * d) * k, out[8] = (a * e - b * d) * k;
  }
};

// A 4x4 matrix, column-major as GL takes it.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
        r.at(row, col) = s;
      }
    return r;
  }
  // Clip-space coordinates of a point (x, y, z, w).
  void Transform(Vector3 p, float out[4]) const {
    for (int row = 0; row < 4; ++row) out[row] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
  }

  // World to view for an eye at `eye` turned by `rotation` (no scale): the
  // view keeps the engine's axes, so +z looks into the screen.
  static Mat4 View(Vector3 eye, Quaternion rotation) {
    Quaternion inv = Quaternion::Inverse(rotation);
    Vector3 r = inv * Vector3::right(), u = inv * Vector3::up(), f = inv * Vector3::forward();
    Vector3 t = inv * (-eye);
    Mat4 v;
    v.at(0, 0) = r.x, v.at(0, 1) = u.x, v.at(0, 2) = f.x, v.at(0, 3) = t.x;
    v.at(1, 0) = r.y, v.at(1, 1) = u.y, v.at(1, 2) = f.y, v.at(1, 3) = t.y;
    v.at(2, 0) = r.z, v.at(2, 1) = u.z, v.at(2, 2) = f.z, v.at(2, 3) = t.z;
    return v;
  }
  // Perspective for a view looking along +z: depth near..far maps to -1..1,
  // the same focal length as Camera::WorldToScreenPoint.
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    Mat4 p;
    p.at(0, 0) = f / aspect;
    p.at(1, 1) = f;
    p.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
    p.at(2, 3) = -2 * farZ * nearZ / (farZ - nearZ);
    p.at(3, 2) = 1;
    p.at(3, 3) = 0;
    return p;
  }
  // Orthographic box for a view looking along +z.
  static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 p;
    p.at(0, 0) = 2 / (right - left), p.at(0, 3) = -(right + left) / (right - left);
    p.at(1, 1) = 2 / (top - bottom), p.at(1, 3) = -(top + bottom) / (top - bottom);
    p.at(2, 2) = 2 / (farZ - nearZ), p.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return p;
  }
};

}  // namespace bq::gfx
