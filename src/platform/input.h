#pragma once
// Pointer and touch input. The front end (or a test) reports what happened
// during a frame; at step 3 of the frame loop it becomes what the game reads,
// so a report made between two frames is seen by the whole next frame.
// Positions are screen pixels, x right, y up, (0, 0) at the bottom left.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace bq {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// What the game sees during one frame.
struct InputState {
  bool pointerDown = false;  // the primary pointer went down during the frame
  bool pointerUp = false;    // ... went up during the frame
  bool pointerHeld = false;  // ... is down at the end of the reports
  Vector2 pointerPosition;
  std::vector<Touch> touches;
  std::string keysDown;  // letter and digit keys pressed during the frame, lower case
  // How much the player asked to bring the view closer during the frame (a pinch's spread, the
  // wheel's notches): a factor, 1 for none, above 1 closer.
  float zoom = 1;
  // Two or more fingers are down (or were, while one of them still is): a pinch, not a steer. The
  // primary pointer still reports its press and release, but the stick stays still.
  bool gesture = false;
};

class InputSystem final : public EngineSystem {
 public:
  // The input of the current engine, made and plugged in on first use.
  static InputSystem& Get();

  // Reports, collected until the next frame's input step.
  void Press(Vector2 position);
  void Release(Vector2 position);
  void MoveTo(Vector2 position);
  // The touches of the next frame, as the device reports them.
  void SetTouches(std::vector<Touch> touches);
  // A letter or digit key went down (not a key repeat); others are ignored.
  void PressKey(char key);
  // The view brought `factor` times closer (factors of one frame multiply; non-positive ones are
  // ignored).
  void Zoom(float factor);
  // A many-finger gesture begins (true) or has ended (false); the state carries over frames.
  void SetGesture(bool on);

  const InputState& state() const { return current_; }
  void BeginFrameInput() override;

 private:
  InputState current_, pending_;
  bool touchesReported_ = false;
};

// Read access in the style the game's behaviours use.
namespace Input {
// Button 0 is the primary pointer (mouse button 0, or the first touch).
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
bool GetMouseButton(int button);
Vector3 mousePosition();
int touchCount();
Touch GetTouch(int index);
// Whether the letter or digit key went down during this frame (either case).
bool GetKeyDown(char key);
// The frame's zoom factor (1 for none) and whether a many-finger gesture is under way.
float zoomDelta();
bool gesture();
}  // namespace Input

// The current engine's drawable area (Engine::screen), in pixels. Set by the
// front end; 540x960 headless.
namespace Screen {
int width();
int height();
void SetSize(int width, int height);
}  // namespace Screen

}  // namespace bq
