#pragma once
// Touches and a mouse into the engine's one primary pointer, touch first: the
// first finger down drives it (the floating stick follows it); further
// fingers are ignored until it lifts, and a finger that was ignored never
// takes over. The mouse drives it when no finger does. Positions are screen
// pixels, y up.
//
// A second finger down makes a gesture (InputSystem::SetGesture) until every
// finger is up: the stick stays still, and the spread of the first two
// fingers becomes the frame's zoom (InputSystem::Zoom).
#include <map>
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
  void Spread();

  std::optional<int> finger_;
  std::map<int, Vector2> fingers_;  // every finger down, by id
  bool gesture_ = false;
  float spread_ = 0;  // the first two fingers' distance at the last report
  bool mouse_ = false;
  Vector2 position_{};
};

}  // namespace bq
