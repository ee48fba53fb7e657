#pragma once
// A first-in-first-out pool of pre-cloned scene objects (the reward labels).
#include <deque>

#include "platform/behaviour.h"

namespace bq {

class DefaultObjectPool : public Behaviour {
 public:
  int poolCapacity = 0;
  Ref<GameObject> objectToPool;
  std::deque<Ref<GameObject>> queue;

  // Clones poolCapacity objects under the pool, idle and inactive.
  void InitPool();
  // The object idle longest, activated; none when the pool is empty.
  GameObject* Take();
  // Queues it again: back under the pool, scale 1, inactive, group alpha 1.
  void Return(GameObject& go);
};

}  // namespace bq
