#pragma once
// Runs an action after a delay of scaled time, as a routine of a behaviour.
#include <functional>

#include "platform/behaviour.h"

namespace bq::BehaviourExtension {

// Waits `time` scaled seconds (0: until the next frame), then calls `action`
// once; an empty action is skipped.
Routine WaitAndDo(float time, std::function<void()> action);
// Starts WaitAndDo on `behaviour`; returns the running routine's handle.
RoutineHandle StartDelayed(Behaviour& behaviour, std::function<void()> action, float delay);

}  // namespace bq::BehaviourExtension
