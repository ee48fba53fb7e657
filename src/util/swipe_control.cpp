/*
 * Follows the first touch from press to release and logs which of eight directions the movement
 * matches. DetectSwipe has to be called regularly while a touch lasts, since the start and the end
 * arrive as separate phases and the start is kept in a member between calls.
 */
#include "util/swipe_control.h"

#include <cstdio>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"

namespace bq {

namespace {
std::string VectorText(Vector2 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y));
  return buf;
}
}  // namespace

SwipeControl::Swipe& SwipeControl::SwipeDirection() {
  struct Held {
    Swipe direction = Swipe::None;
  };
  // Held is local to this function, so other code reaches the value only through the returned
  // reference.
  return Engine::current().Store<Held>().direction;
}

void SwipeControl::DetectSwipe() {
  if (Input::touchCount() <= 0) return;
  Touch t = Input::GetTouch(0);
  if (t.phase == TouchPhase::Began) _firstPressPos = t.position;
  if (t.phase != TouchPhase::Ended) return;

  _secondPressPos = t.position;
  _currentSwipe = _secondPressPos - _firstPressPos;
  if (_currentSwipe.magnitude() < MinSwipeLength) {
    SwipeDirection() = Swipe::None;
    return;
  }
  _currentSwipe.Normalize();
  Log::Debug(VectorText(_currentSwipe));

  using D = GetCardinalDirections;
  static const struct {
    const Vector2* direction;
    const char* line;
  } kTests[] = {{&D::Up, "Up!"},           {&D::Down, "Down!"},       {&D::Left, "Left"},
                {&D::Right, "Right"},      {&D::UpRight, "UpRight"},  {&D::UpLeft, "UpLeft"},
                {&D::DownLeft, "DownLeft"}, {&D::DownRight, "DownRight"}};
  for (const auto& test : kTests) {
    // For a unit direction, a dot product above 0.906 means within about 25 degrees. The first
    // match returns, so table order decides where two directions both pass.
    if (Vector2::Dot(_currentSwipe, *test.direction) > 0.906f) {
      Log::Debug(test.line);
      return;
    }
  }
}

}  // namespace bq
