#pragma once
// The character's drawn walk: a blend from standing (0) to walking (1) that
// eases toward the animator's "Blend", and the phase of the stride it drives.
// Drawing only: the simulation never reads it. No GL.
#include <algorithm>
#include <cmath>

#include "platform/math.h"

namespace bq::gfx {

struct WalkCycle {
  // A blend this close to its target is taken as there: the bob it would
  // leave is far below a pixel, and an ease that never arrives would change
  // the frame by a few denormals forever and keep an idle screen drawing.
  static constexpr float kSettled = 1e-3f;

  float blend = 0, phase = 0;

  // Advances by `realDt` seconds toward `target` (0..1).
  void Step(float target, float realDt) {
    blend += (target - blend) * std::min(1.0f, realDt * 10);
    if (std::fabs(target - blend) < kSettled) blend = target;
    phase = blend == 0 ? 0.0f : std::fmod(phase + realDt * 13 * blend, 2 * Mathf::PI);
  }
};

}  // namespace bq::gfx
