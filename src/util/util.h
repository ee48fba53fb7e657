#pragma once
// Device helpers for game logic that shows text input: a haptic hook and the height of the on-screen
// keyboard. The keyboard is measured through the Java bridge (platform/java_bridge.h), so off Android
// (no bridge) the height is 0; inside the editor it is a fixed stand-in of 915.
#include <cstdint>

namespace bq {

class RectTransform;

class Util {
 public:
  Util() = delete;

  // A hook for a vibration of `duration` seconds; requests nothing and changes nothing.
  static void RunningHaptic(float duration);

  // The keyboard's height in the units of a UI rectangle that spans the screen's height (the root canvas
  // converts device pixels into canvas units): keyboard pixels / (screen pixels / rect height), truncated
  // toward zero. 0 when no text input is open, for a rectangle of height 0, and whenever the ratio is not
  // a finite number. includeInput adds the text field shown above the keyboard. A JavaException from the
  // bridge reaches the caller, after every Java reference has been released.
  static int32_t GetRelativeKeyboardHeight(const RectTransform& rect, bool includeInput);

 private:
  // The keyboard's height in screen pixels, optionally with the input field above it.
  static int32_t GetKeyboardHeight(bool includeInput);
};

}  // namespace bq
