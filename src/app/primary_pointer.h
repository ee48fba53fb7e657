#pragma once
// Touches and a mouse into the engine's one primary pointer, touch first: the
// first finger down drives it (the floating stick follows it); further
// fingers are ignored until it lifts, and a finger that was ignored never
// takes over. The mouse drives it when no finger does. Positions are screen
// pixels, y up.
#include <optional>

#include "platform/math.h"

namespace bq {

class PrimaryPointer {
 public:
  void TouchStart(int finger, Vector2 p);
  void TouchMove(int finger, Vector2 p);
  // A lift or a cancel.
  void TouchEnd(int finger, Vector2 p);
  void MouseDown(Vector2 p);
  void MouseMove(Vector2 p);
  void MouseUp(Vector2 p);
  // Lets go wherever the pointer is (the page was hidden: no lift will come).
  void Cancel();
  bool held() const { return finger_.has_value() || mouse_; }
  Vector2 position() const { return position_; }

 private:
  std::optional<int> finger_;
  bool mouse_ = false;
  Vector2 position_{};
};

}  // namespace bq
