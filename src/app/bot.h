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
  bool readyForNext() const { return state_ == State::ReadyForNext; }
  // Starts afresh (a new level was built).
  void Reset();

 private:
  // What the bot is doing; each Tick acts on the screen shown and this.
  enum class State {
    Starting,       // nothing done since the level was built
    MenuTapped,     // the menu was tapped once; the play screen comes next
    Choosing,       // free: chooses the next goal and walks there (waits while the character is busy)
    Walking,        // the stick held towards target_ until the character is there, or gives up
    LetGo,          // let go in a zone: waits for its routine; when none starts, steps out into the lane
    CountingCoins,  // the level-complete screen: the coins are counted
    ReadyForNext,   // counted: one frame in which readyForNext() holds
    NextTapped,     // "next" was tapped once; the next level's build resets the bot
  };
  enum class Goal { None, Collect, Deliver, Recycle };
  void Enter(State s);
  void Play();
  void Choose();
  void Walk(Vector3 target);
  void Stop();
  bool AtTarget() const;

  State state_ = State::Starting;
  int stateFrames_ = 0;  // frames spent in this state
  Goal goal_ = Goal::None;
  std::optional<Vector3> target_;
  bool pressed_ = false;
  Vector2 pressAt_{};
  int letGoFrames_ = 0;        // of the wait after letting go, left
  int readyAt_ = 0;            // frames the complete screen had shown when the coins were counted
  bool expectRoutine_ = false;  // let go in a zone whose routine has not started yet
  int lastLevelSeen_ = -1;
  BotPointer* pointer_ = nullptr;
  bool holdOnComplete_ = false;
};

}  // namespace bq
