#pragma once
// The pool of bead balls: a data asset that outlives scene loads. Init fills
// it with clones of the ball template (in the current scene); balls are taken
// from the front and returned to the back.
#include <deque>

#include "platform/scene.h"

namespace bq {

class BallPoolObject {
 public:
  Ref<GameObject> ballTemplate;
  int quantity = 0;
  std::deque<Ref<GameObject>> balls;

  // Empties the queue, then makes `quantity` inactive balls "Ball_0", "Ball_1", ...
  void Init();
  // The front ball (still inactive), or none when the pool is empty.
  GameObject* Take();
  // Queues the ball at the back and deactivates it.
  void Return(GameObject& ball);
  int Size() const { return static_cast<int>(balls.size()); }
  void Clear() { balls.clear(); }
};

}  // namespace bq
