#pragma once
// Framing a camera around what must be seen: for a fixed pitch and vertical
// field of view, the nearest camera position that keeps every given world
// point inside a window of the screen. World units; the camera looks along
// +z tilted down by the pitch, with no yaw or roll.
#include <vector>

#include "platform/math.h"

namespace bq::Framing {

// The part of the screen the points must fall in, as fractions of its width
// and height (y up from the bottom).
struct Window {
  float left = 0, right = 1, bottom = 0, top = 1;
};

// The camera's rotation for a pitch (degrees down from the horizon).
Quaternion Tilt(float pitch);

// The camera position that fits every point into `window` at that pitch,
// field of view (vertical, degrees) and aspect (width / height): as close as
// the tightest direction allows, centred in the other. Points behind the
// camera never result; an empty set gives the origin.
Vector3 Fit(const std::vector<Vector3>& points, float pitch, float fov, float aspect, Window window);

// Adds, for every point, its copies moved by each corner of the rectangle
// [lo, hi] on the ground (x, z): a camera that moves by up to that much then
// still sees the points.
void AddSlack(std::vector<Vector3>& points, Vector3 lo, Vector3 hi);

// The eight corners of the box [lo, hi], appended.
void AddBox(std::vector<Vector3>& points, Vector3 lo, Vector3 hi);

}  // namespace bq::Framing
