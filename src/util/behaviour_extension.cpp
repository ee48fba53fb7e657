/*
 * Delays a callback inside a coroutine, which takes it by value so the callback outlives the
 * caller's scope.
 */
#include "util/behaviour_extension.h"

namespace bq::BehaviourExtension {

Routine WaitAndDo(float time, std::function<void()> action) {
  co_await WaitForSeconds(time);
  if (action) action();
}

RoutineHandle StartDelayed(Behaviour& behaviour, std::function<void()> action, float delay) {
  return behaviour.StartRoutine(WaitAndDo(delay, std::move(action)));
}

}  // namespace bq::BehaviourExtension
