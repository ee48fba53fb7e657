#pragma once
// Watches the first touch and, when it lifts after moving at least
// MinSwipeLength pixels, names the swipe's compass direction in the debug log.
// An axis wins within arccos 0.906 (about 25 degrees) of it; the unnormalised
// diagonals take everything between.
#include <cstdint>

#include "platform/behaviour.h"

namespace bq {

class SwipeControl : public Behaviour {
 public:
  enum class Swipe : int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

  struct GetCardinalDirections {
    static inline const Vector2 Up{0, 1};
    static inline const Vector2 Down{0, -1};
    static inline const Vector2 Right{1, 0};
    static inline const Vector2 Left{-1, 0};
    static inline const Vector2 UpRight{1, 1};
    static inline const Vector2 UpLeft{-1, 1};
    static inline const Vector2 DownRight{1, -1};
    static inline const Vector2 DownLeft{-1, -1};
  };

  float MinSwipeLength = 5;  // screen pixels
  // Shared by every SwipeControl of one game world (kept by its engine); only
  // ever set to None (a too-short swipe).
  static Swipe& SwipeDirection();

  // One detection step on this frame's touches; Update calls it.
  void DetectSwipe();
  void Update() override { DetectSwipe(); }

 private:
  Vector2 _firstPressPos;
  Vector2 _secondPressPos;
  Vector2 _currentSwipe;
};

}  // namespace bq
