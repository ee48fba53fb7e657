#pragma once
// Routines: resumable functions on C++20 coroutines, run by the frame loop.
//
//   Routine Blink(float period) { for (;;) { co_await WaitForSeconds(period); ... } }
//   RoutineHandle h = StartRoutine(Blink(0.5f));   // first step runs inside this call
//
// A routine belongs to the behaviour that started it; deactivating or
// destroying that behaviour's object stops it. The waits and when they resume:
//   NextFrame{} / WaitForSeconds(0)   next frame, after Update
//   WaitForSeconds(s)                 first frame whose scaled time is s later
//   WaitForSecondsRealtime(s)         likewise in real (unscaled) time
//   WaitForEndOfFrame{}               end of this frame, after LateUpdate and rendering
//   WaitForFixedUpdate{}              after the next physics step
//   co_await handle / co_await Routine(...)
//                                     right after that routine ends, in the same
//                                     frame; next frame if it had already ended
// No wait ever resumes in the frame (or physics step) in which it began.
// Pass state as by-value parameters: lambda captures die with the lambda.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace bq {

class Component;
class RoutineScheduler;

class Routine {
 public:
  struct promise_type {
    uint32_t slot = 0;  // the scheduler's record, once started
    RoutineScheduler* scheduler = nullptr;  // its engine's, once started
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

 private:
  friend class RoutineScheduler;
  friend struct RoutineAwaiter;
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> h_;
};

// Refers to a started routine, in the engine whose behaviour started it
// (whichever engine is current when it is asked). Empty when the routine
// ended within its first step. started() says whether it was handed a
// routine; running() whether that routine still runs.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool started() const { return slot_ != 0; }
  bool running() const;
  void reset() { *this = {}; }
  bool operator==(const RoutineHandle&) const = default;

 private:
  friend class RoutineScheduler;
  RoutineHandle(uint32_t slot, uint32_t serial, uint32_t engineTag) : slot_(slot), serial_(serial), engine_(engineTag) {}
  uint32_t slot_ = 0, serial_ = 0;
  uint32_t engine_ = 0;  // the engine's tag (see detail::Registry)
};

enum class WaitKind : uint8_t { None, NextFrame, Seconds, Realtime, EndOfFrame, FixedUpdate, Routine };

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame}; }
// Scaled seconds; 0 or less waits for the next frame.
inline WaitAwaiter WaitForSeconds(double s) { return {WaitKind::Seconds, s}; }
// Real seconds, unaffected by the time scale.
inline WaitAwaiter WaitForSecondsRealtime(double s) { return {WaitKind::Realtime, s}; }
inline WaitAwaiter WaitForEndOfFrame() { return {WaitKind::EndOfFrame}; }
inline WaitAwaiter WaitForFixedUpdate() { return {WaitKind::FixedUpdate}; }

struct RoutineAwaiter {
  RoutineHandle target;
  Routine toStart;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineHandle h) { return {h, Routine()}; }
inline RoutineAwaiter operator co_await(Routine&& r) { return {RoutineHandle{}, std::move(r)}; }

}  // namespace bq
