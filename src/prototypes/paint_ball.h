#pragma once
// A placeholder for a paint ball: it takes contacts and does nothing with them.
#include "platform/behaviour.h"
#include "platform/physics.h"

namespace bq {

class PaintBall : public Behaviour {
 public:
  void OnCollisionEnter(Collision&) override {}

 private:
  [[maybe_unused]] int count = 0;
};

}  // namespace bq
