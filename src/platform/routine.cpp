/*
 * Runs coroutines step by step from a table of numbered slots. Start takes over a coroutine's
 * frame and runs its first step at once; at a co_await the awaiter records in the slot what it
 * waits for, and the Resume passes later pick the slots whose wait is over. Finish frees a slot
 * and wakes the routines that awaited it. A slot's serial changes when it is freed, so old handles
 * and waiter entries stop matching; slot 0 means no routine.
 */
#include "platform/routine.h"

#include <algorithm>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/internal/routine_scheduler.h"

namespace bq {

// Rethrows to reach the exception's type. Swallowing it here lets the coroutine reach its final
// suspend point, so Resume treats it as finished and wakes its waiters.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("routine ended by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

bool RoutineHandle::running() const {
  // The tag's low byte picks the registry; Running() then compares the whole tag, which rejects a
  // handle from another engine that shared that byte.
  const detail::Registry* r = detail::registries[engine_ & 0xFFu];
  return engine_ && r && r->owner->routines().Running(*this);
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  h.promise().scheduler->SetWait(h.promise().slot, kind, seconds);
}

void RoutineAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  h.promise().scheduler->AwaitRoutine(h.promise().slot, target, std::move(toStart));
}

uint32_t RoutineScheduler::EngineTag() const { return engine_.tag(); }

// ---------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  // An executing routine is skipped, since destroying a coroutine that is not suspended is
  // undefined behaviour.
  for (uint32_t i = 1; i < states_.size(); ++i)
    if (states_[i].alive && !states_[i].executing) Free(i);
  order_.clear();
}

uint32_t RoutineScheduler::Allocate() {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(states_.size());
    states_.emplace_back();
  }
  return slot;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine r) {
  if (!r.h_) return {};
  uint32_t slot = Allocate();
  RoutineState& s = states_[slot];
  s.h = std::exchange(r.h_, {});
  s.owner = &owner;
  s.alive = true;
  s.stopped = false;
  s.wait = WaitKind::None;
  s.waiters.clear();
  s.waiterSerials.clear();
  s.h.promise().slot = slot;
  s.h.promise().scheduler = this;
  // Noted before the first step, which may free this slot and let another routine take it; the
  // serial then tells them apart.
  uint32_t serial = s.serial;
  // At UINT16_MAX the count sticks: Free stops lowering it too, so StopAllOf keeps searching
  // instead of relying on a wrong number.
  if (owner.routineCount_ != UINT16_MAX) ++owner.routineCount_;
  if (owner.owner_) {
    owner.owner_->componentCallbacks_ |= detail::kRoutines;
    owner.owner_->MarkSubtree(detail::kRoutines);
  }
  order_.push_back(slot);
  Resume(slot);
  // Ended in its first step: the caller gets an empty handle.
  if (!states_[slot].alive || states_[slot].serial != serial) return {};
  return RoutineHandle(slot, serial, EngineTag());
}

bool RoutineScheduler::Running(RoutineHandle h) const {
  if (!h.slot_ || h.slot_ >= states_.size() || h.engine_ != EngineTag()) return false;
  const RoutineState& s = states_[h.slot_];
  return s.alive && s.serial == h.serial_ && !s.stopped;
}

size_t RoutineScheduler::runningCount() const {
  size_t n = 0;
  for (uint32_t i = 1; i < states_.size(); ++i) n += states_[i].alive && !states_[i].stopped;
  return n;
}

void RoutineScheduler::Resume(uint32_t slot) {
  RoutineState* s = &states_[slot];
  // Cleared before resuming, because the next co_await sets the new wait from inside resume().
  s->wait = WaitKind::None;
  s->executing = true;
  auto h = s->h;
  h.resume();
  s = &states_[slot];  // resuming may have grown the table
  s->executing = false;
  if (s->stopped) {
    Free(slot);
  } else if (h.done()) {
    Finish(slot, true);
  }
}

void RoutineScheduler::Finish(uint32_t slot, bool naturally) {
  // Moved out first, as Free empties the lists and the slot may be reused while waiters run.
  std::vector<uint32_t> waiters = std::move(states_[slot].waiters);
  std::vector<uint32_t> serials = std::move(states_[slot].waiterSerials);
  Free(slot);
  for (size_t i = 0; i < waiters.size(); ++i) {
    RoutineState& w = states_[waiters[i]];
    if (!w.alive || w.serial != serials[i] || w.stopped || w.wait != WaitKind::Routine) continue;
    // After a natural end waiters go on in the same frame; after Stop they wait for the next one.
    if (naturally) {
      Resume(waiters[i]);
    } else {
      SetWait(waiters[i], WaitKind::NextFrame, 0);
    }
  }
}

void RoutineScheduler::Free(uint32_t slot) {
  RoutineState& s = states_[slot];
  if (!s.alive) return;
  s.alive = false;
  if (s.owner && s.owner->routineCount_ != UINT16_MAX) --s.owner->routineCount_;
  s.owner = nullptr;
  // The handle leaves the record and the serial moves on before destroy() below, because
  // destructors of the routine's locals may call back into the scheduler.
  auto h = std::exchange(s.h, {});
  ++s.serial;
  s.stopped = false;
  s.waiters.clear();
  s.waiterSerials.clear();
  auto it = std::find(order_.begin(), order_.end(), slot);
  if (it != order_.end()) {
    // ResumeWhere walks order_ by index, so a pass in progress gets a 0 to skip rather than
    // shifted entries.
    if (iterating_) *it = 0;
    else order_.erase(it);
  }
  free_.push_back(slot);
  if (h) h.destroy();
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (!Running(h)) return;
  RoutineState& s = states_[h.slot_];
  if (s.executing) {
    s.stopped = true;  // destroyed when it next suspends
    return;
  }
  std::vector<uint32_t> waiters = s.waiters;
  Finish(h.slot_, false);
}

void RoutineScheduler::StopAllOf(Component& owner) {
  if (owner.routineCount_ == 0) return;
  for (uint32_t i = 1; i < states_.size() && owner.routineCount_ > 0; ++i) {
    RoutineState& s = states_[i];
    if (s.alive && s.owner == &owner && !s.stopped) Stop(RoutineHandle(i, s.serial, EngineTag()));
  }
}

void RoutineScheduler::SetWait(uint32_t slot, WaitKind kind, double seconds) {
  RoutineState& s = states_[slot];
  Engine& e = engine_;
  if (kind == WaitKind::Seconds && seconds <= 0) kind = WaitKind::NextFrame;
  if (kind == WaitKind::Realtime && seconds <= 0) kind = WaitKind::NextFrame;
  s.wait = kind;
  // Frame and step are stamped so that the passes can refuse a wait begun in the current one. At
  // time 2.0, waiting 0.5 s sets until to 2.5.
  s.waitFrame = e.frameCount;
  s.waitStep = e.physicsStepCount;
  s.waitInEndOfFrame = inEndOfFrame;
  if (kind == WaitKind::Seconds) s.until = e.time + seconds;
  if (kind == WaitKind::Realtime) s.until = e.unscaledTime + seconds;
}

void RoutineScheduler::AwaitRoutine(uint32_t waiter, RoutineHandle target, Routine toStart) {
  if (toStart.h_) {
    Component* owner = states_[waiter].owner;
    // Runs the first step now; if the routine ends in it, target comes back empty and the waiter
    // gets the next-frame wait below.
    target = Start(*owner, std::move(toStart));
  }
  if (!Running(target)) {
    SetWait(waiter, WaitKind::NextFrame, 0);
    return;
  }
  SetWait(waiter, WaitKind::Routine, 0);
  RoutineState& t = states_[target.slot_];
  t.waiters.push_back(waiter);
  t.waiterSerials.push_back(states_[waiter].serial);
}

template <class Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
  ++iterating_;
  // Routines started during the pass are appended beyond n and left for a later pass. Holes are
  // removed when the outermost pass ends, since a nested one would shift the outer one's indexes.
  size_t n = order_.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t slot = order_[i];
    if (!slot) continue;
    RoutineState& s = states_[slot];
    if (!s.alive || s.stopped || s.executing || !ready(s)) continue;
    Resume(slot);
  }
  if (--iterating_ == 0) order_.erase(std::remove(order_.begin(), order_.end(), 0u), order_.end());
}

void RoutineScheduler::ResumeFrame() {
  Engine& e = engine_;
  ResumeWhere([&](const RoutineState& s) {
    if (s.waitFrame >= e.frameCount) return false;
    switch (s.wait) {
      case WaitKind::NextFrame: return true;
      case WaitKind::Seconds: return e.time + kClockTolerance >= s.until;
      case WaitKind::Realtime: return e.unscaledTime + kClockTolerance >= s.until;
      default: return false;
    }
  });
}

void RoutineScheduler::ResumeFixedUpdate() {
  Engine& e = engine_;
  ResumeWhere([&](const RoutineState& s) {
    return s.wait == WaitKind::FixedUpdate && s.waitStep < e.physicsStepCount;
  });
}

void RoutineScheduler::ResumeEndOfFrame() {
  Engine& e = engine_;
  inEndOfFrame = true;
  ResumeWhere([&](const RoutineState& s) {
    // A wait begun in frame 10 before this pass ends in frame 10; one begun during the pass lasts
    // until frame 11.
    return s.wait == WaitKind::EndOfFrame && (!s.waitInEndOfFrame || s.waitFrame < e.frameCount);
  });
  inEndOfFrame = false;
}

// ---------------------------------------------------------------------------

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (!gameObject().activeInHierarchy()) {
    Log::Warning("routine not started: '" + gameObject().name + "' is inactive");
    return {};
  }
  return engine().routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { engine().routines().Stop(handle); }

void Behaviour::StopAllRoutines() { engine().routines().StopAllOf(*this); }

}  // namespace bq
