#pragma once
// SDL events into the current engine's input. The left mouse button (and the
// touch SDL turns into it) is the primary pointer, fingers are the touches;
// arrow keys and WASD steer through Joystick::SetExternalDirection, the first
// key down pressing the pointer and the last key up releasing it; letter and
// digit keys are also reported to the game as keys (M: mute). Escape or
// closing the window asks to quit. While a line of text is typed
// (Engine::textEntry()), the keyboard is the line's: typed text, Backspace,
// Enter (done) and Escape (cancelled) go to it and to nothing else.
#include <SDL.h>

#include <map>

#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/math.h"
#include "platform/object.h"

namespace bq {

class SdlInput {
 public:
  // The window's drawable size in pixels and its size in points, for this poll.
  void SetSizes(int drawWidth, int drawHeight, int windowWidth, int windowHeight);
  void Handle(const SDL_Event& e);
  // After the poll's events: the keys' direction and this poll's touches.
  void EndPoll();
  bool quit() const { return quit_; }
  // Window points (SDL, y down) to screen pixels (the engine's, y up), and back.
  Vector2 ToScreen(int x, int y) const;
  void ToWindow(Vector2 screen, int& x, int& y) const;

 private:
  // True when the event went to the line being typed.
  bool Typed(const SDL_Event& e);
  void PointerDown(Vector2 p, bool fromKeys);
  void PointerUp(Vector2 p, bool fromKeys);
  void Steer();
  void ReportTouches();

  int drawWidth_ = 1, drawHeight_ = 1, windowWidth_ = 1, windowHeight_ = 1;
  bool quit_ = false;
  Vector2 mouse_{};
  bool mouseHeld_ = false;
  unsigned keys_ = 0;
  Ref<Joystick> joystick_;
  struct Finger {
    Touch touch;
    bool updated = false;
  };
  std::map<SDL_FingerID, Finger> fingers_;
  int nextFingerId_ = 0;
  bool gesture_ = false;  // two fingers have been down, and one still is
  float spread_ = 0;      // the first two fingers' distance at the last report
};

}  // namespace bq
