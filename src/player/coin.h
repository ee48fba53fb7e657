#pragma once
// A coin that can be thrown with physics: up and back, pulled down harder
// for its first 3 s. The game's own flow does not use it.
#include "platform/behaviour.h"
#include "platform/physics.h"

namespace bq {

class Coin : public Behaviour {
 public:
  Ref<Rigidbody> rb;
  PhysicMaterial phx;
  float timeElapsed = 0;
  bool landed = false;

  void Throw();
  void FixedUpdate() override;
  void OnCollisionEnter(Collision&) override { landed = true; }
};

}  // namespace bq
