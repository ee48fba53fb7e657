#pragma once
// The built-in player. It plays only through the input a person has: a
// pointer press, a drag of the on-screen stick, a release, and taps on the
// screen's buttons. It reads the world only to choose where to go next.
#include <optional>
#include <string>

#include "platform/math.h"

namespace bq {

// Where the bot's input goes: the engine's input by default; a front end may
// take it and deliver it through its own events instead (the browser tests
// turn it into touches).
class BotPointer {
 public:
  virtual ~BotPointer() = default;
  virtual void Press(Vector2 position) = 0;
  virtual void Release(Vector2 position) = 0;
  virtual void MoveTo(Vector2 position) = 0;
};

class Bot {
 public:
  // None: the engine's input.
  void SetPointer(BotPointer* pointer) { pointer_ = pointer; }
  // Stays on the level-complete screen instead of pressing "next" (a bench
  // measures what that screen costs once nothing moves).
  void SetHoldOnComplete(bool hold) { holdOnComplete_ = hold; }
  // Called once before every engine frame: reports this frame's input.
  void Tick();
  // True once the level-complete screen shows and every coin was counted:
  // the next Tick presses "next".
  bool readyForNext() const { return readyForNext_; }
  // Starts afresh (a new level was built).
  void Reset();

 private:
  enum class Goal { None, Collect, Deliver, Recycle };
  void Walk(Vector3 target);
  void Stop();
  bool AtTarget() const;

  Goal goal_ = Goal::None;
  std::optional<Vector3> target_;
  bool pressed_ = false;
  Vector2 pressAt_{};
  int waitFrames_ = 0;
  int completeFrames_ = 0;
  int idleFrames_ = 0;
  bool readyForNext_ = false;
  bool tappedMenu_ = false;
  bool expectRoutine_ = false;
  int lastLevelSeen_ = -1;
  BotPointer* pointer_ = nullptr;
  bool holdOnComplete_ = false;
};

}  // namespace bq
