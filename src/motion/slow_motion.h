#pragma once
// Slows the whole game for a stretch of real time, then restores it. The
// time scale, the physics step and the largest frame time are divided by
// slowFactor together, so physics steps as often per real second as before.
#include <functional>

#include "platform/behaviour.h"

namespace bq {

class SlowMotion : public Behaviour {
 public:
  // Must not be 0; set by the scene.
  float slowFactor = 0;

  // Reads the current time scale into the slowed one; call before Apply.
  void Init();
  // After `delay` scaled seconds, slows down for `maxAmount` real seconds,
  // then restores the settings and calls `callback` (when not empty).
  void Apply(float maxAmount, std::function<void()> callback, float delay);

  float newTimeScale() const { return newTimeScale_; }

 private:
  Routine OnEnd(float maxAmount);
  float newTimeScale_ = 0;
  std::function<void()> callback_;
};

}  // namespace bq
