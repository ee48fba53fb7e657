/*
 * Divides the engine's time settings by slowFactor after a delay, then undoes it once a stretch of
 * real time has passed. Init works out the slowed scale that Apply later sets.
 */
#include "motion/slow_motion.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "util/behaviour_extension.h"

namespace bq {

void SlowMotion::Init() {
  // A factor of 4 turns a scale of 1 into 0.25.
  newTimeScale_ = Time::timeScale() / slowFactor;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", newTimeScale_);
  Log::Debug(buf);
}

void SlowMotion::Apply(float maxAmount, std::function<void()> callback, float delay) {
  callback_ = std::move(callback);
  BehaviourExtension::StartDelayed(
      *this,
      [this, maxAmount] {
        Time::SetTimeScale(newTimeScale_);
        Time::SetFixedDeltaTime(Time::fixedDeltaTime() / slowFactor);
        Time::SetMaximumDeltaTime(Time::maximumDeltaTime() / slowFactor);
        StartRoutine(OnEnd(maxAmount));
      },
      delay);
}

Routine SlowMotion::OnEnd(float maxAmount) {
  // Counted in scaled time, 2 s at a scale of 0.25 would last 8 real seconds.
  co_await WaitForSecondsRealtime(maxAmount);
  Time::SetTimeScale(1);
  // Undoes the earlier division, so slowFactor must not change in between.
  Time::SetFixedDeltaTime(Time::fixedDeltaTime() * slowFactor);
  Time::SetMaximumDeltaTime(Time::maximumDeltaTime() * slowFactor);
  if (callback_) callback_();
}

}  // namespace bq
