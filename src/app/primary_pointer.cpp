/*
 * Keeps track of what holds the pointer, a finger or the mouse button, and forwards presses and
 * releases to InputSystem only from that holder. A press needs held() to be false, and the
 * matching lift or Cancel clears the holder, so presses and releases come in pairs.
 */
#include "app/primary_pointer.h"

#include "platform/input.h"

namespace bq {

void PrimaryPointer::TouchStart(int finger, Vector2 p) {
  if (held()) return;
  finger_ = finger;
  position_ = p;
  InputSystem::Get().MoveTo(p);
  InputSystem::Get().Press(p);
}

void PrimaryPointer::TouchMove(int finger, Vector2 p) {
  // An empty finger_ compares unequal to any id, so moves with no finger down are dropped too.
  if (finger_ != finger) return;
  position_ = p;
  InputSystem::Get().MoveTo(p);
}

void PrimaryPointer::TouchEnd(int finger, Vector2 p) {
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
  if (!held()) return;
  finger_.reset();
  mouse_ = false;
  // No event brings a position here, so the last one recorded is used.
  InputSystem::Get().Release(position_);
}

}  // namespace bq
