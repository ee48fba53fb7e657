#pragma once
// Internal to the engine: the table of running routines.
#include "platform/internal/guard.h"
#include <coroutine>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"

namespace bq {

class Component;
class Engine;

struct RoutineState {
  std::coroutine_handle<Routine::promise_type> h;
  Component* owner = nullptr;
  uint32_t serial = 1;
  bool alive = false;
  bool executing = false;
  bool stopped = false;
  WaitKind wait = WaitKind::None;
  double until = 0;
  int64_t waitFrame = 0;
  int64_t waitStep = 0;
  bool waitInEndOfFrame = false;
  std::vector<uint32_t> waiters;  // routines awaiting this one
  std::vector<uint32_t> waiterSerials;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
  ~RoutineScheduler();
  RoutineHandle Start(Component& owner, Routine r);
  void Stop(RoutineHandle h);
  void StopAllOf(Component& owner);
  bool Running(RoutineHandle h) const;
  size_t runningCount() const;

  // Resume phases of the frame loop.
  void ResumeFrame();
  void ResumeFixedUpdate();
  void ResumeEndOfFrame();
  void Clear();

  // Used by the awaiters.
  RoutineState& state(uint32_t slot) { return states_[slot]; }
  void SetWait(uint32_t slot, WaitKind kind, double seconds);
  void AwaitRoutine(uint32_t waiter, RoutineHandle target, Routine toStart);

  bool inEndOfFrame = false;

 private:
  uint32_t Allocate();
  void Resume(uint32_t slot);
  void Finish(uint32_t slot, bool naturally);
  void Free(uint32_t slot);
  template <class Ready> void ResumeWhere(Ready ready);

  // The tag a handle of this engine carries.
  uint32_t EngineTag() const;

  Engine& engine_;
  std::vector<RoutineState> states_{RoutineState{}};
  std::vector<uint32_t> free_;
  std::vector<uint32_t> order_;  // start order of live routines
  int iterating_ = 0;
};

}  // namespace bq
