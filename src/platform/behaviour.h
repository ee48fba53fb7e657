#pragma once
// The base of the game's behaviours: a component that can run routines.
#include "platform/routine.h"
#include "platform/scene.h"

namespace bq {

class Behaviour : public Component {
 public:
  // Starts a routine owned by this behaviour and runs its first step now.
  // Returns an empty handle when it ended in that step, or when the object is
  // inactive (then the routine never runs and a warning is logged).
  RoutineHandle StartRoutine(Routine routine);
  // Stops the routine for good; a no-op for an empty or finished handle. A
  // routine may stop itself: it ends at its next wait.
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
};

}  // namespace bq
