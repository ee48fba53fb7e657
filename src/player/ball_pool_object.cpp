#include "player/ball_pool_object.h"

#include <string>

namespace bq {

void BallPoolObject::Init() {
  balls.clear();
  if (!ballTemplate) return;
  for (int i = 0; i < quantity; ++i) {
    GameObject& ball = Instantiate(*ballTemplate);
    ball.name = "Ball_" + std::to_string(i);
    balls.emplace_back(&ball);
    ball.SetActive(false);
  }
}

GameObject* BallPoolObject::Take() {
  // Balls of an earlier scene are gone; skip them rather than hand out none.
  while (!balls.empty()) {
    Ref<GameObject> front = balls.front();
    balls.pop_front();
    if (front) return front.get();
  }
  return nullptr;
}

void BallPoolObject::Return(GameObject& ball) {
  balls.emplace_back(&ball);
  ball.SetActive(false);
}

}  // namespace bq
