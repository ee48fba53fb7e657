/*
 * Turns touch and mouse events into moves, presses and releases of one pointer in InputSystem.
 * Every finger down is kept in fingers_ for the pinch, while finger_ names the one that drives the
 * pointer. A press goes out only when held() is false, so presses and releases alternate.
 */
#include "app/primary_pointer.h"

#include "platform/input.h"

namespace bq {

void PrimaryPointer::Spread() {
  if (fingers_.size() < 2) return;
  auto it = fingers_.begin();
  const Vector2 a = it->second, b = (++it)->second;
  const float d = (a - b).magnitude();
  // The ratio is to the previous report: 100 then 150 pixels zooms by 1.5. A spread_ of 0 only
  // records a new baseline.
  if (spread_ > 1 && d > 1) InputSystem::Get().Zoom(d / spread_);
  spread_ = d;
}

void PrimaryPointer::TouchStart(int finger, Vector2 p) {
  fingers_[finger] = p;
  if (fingers_.size() >= 2) {
    if (!gesture_) InputSystem::Get().SetGesture(true);
    gesture_ = true;
    // The map orders fingers by id, so a new one can change the measured pair; without this reset
    // the zoom would jump.
    spread_ = 0;
    Spread();
  }
  if (held()) return;
  finger_ = finger;
  position_ = p;
  InputSystem::Get().MoveTo(p);
  InputSystem::Get().Press(p);
}

void PrimaryPointer::TouchMove(int finger, Vector2 p) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) {
    it->second = p;
    Spread();
  }
  if (finger_ != finger) return;
  position_ = p;
  InputSystem::Get().MoveTo(p);
}

void PrimaryPointer::TouchEnd(int finger, Vector2 p) {
  fingers_.erase(finger);
  spread_ = 0;
  Spread();
  // One finger left of two still counts as the gesture.
  if (gesture_ && fingers_.empty()) {
    gesture_ = false;
    InputSystem::Get().SetGesture(false);
  }
  if (finger_ != finger) return;
  finger_.reset();
  position_ = p;
  InputSystem::Get().MoveTo(p);
  InputSystem::Get().Release(p);
}

void PrimaryPointer::MouseDown(Vector2 p) {
  if (held()) return;
  mouse_ = true;
  position_ = p;
  InputSystem::Get().MoveTo(p);
  InputSystem::Get().Press(p);
}

void PrimaryPointer::MouseMove(Vector2 p) {
  if (finger_) return;
  position_ = p;
  InputSystem::Get().MoveTo(p);
}

void PrimaryPointer::MouseUp(Vector2 p) {
  if (!mouse_) return;
  mouse_ = false;
  position_ = p;
  InputSystem::Get().MoveTo(p);
  InputSystem::Get().Release(p);
}

void PrimaryPointer::Cancel() {
  fingers_.clear();
  if (gesture_) InputSystem::Get().SetGesture(false);
  gesture_ = false;
  if (!held()) return;
  finger_.reset();
  mouse_ = false;
  InputSystem::Get().Release(position_);
}

}  // namespace bq
