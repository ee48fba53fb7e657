/*
 * Throws a coin by adding a collider and a body, then pulls it down in fixed steps.
 */
#include "player/coin.h"

#include <cmath>

#include "platform/engine.h"

namespace bq {

void Coin::Throw() {
  gameObject().layer = Layers::NameToLayer("Ball");
  transform().SetParent(nullptr, true);
  MeshCollider& col = gameObject().AddComponent<MeshCollider>();
  col.convex = true;
  col.material = phx;
  Rigidbody& body = gameObject().AddComponent<Rigidbody>();
  body.SetMass(0.3f);
  rb = &body;
  body.AddForce(Vector3::up() * 15.6f - Vector3::forward() * 12.0f, ForceMode::Impulse);
  timeElapsed = 0;
}

void Coin::FixedUpdate() {
  if (!rb) return;
  // timeElapsed grows only inside this branch, so it stops at about 3 and the modulo never wraps
  // round.
  if (std::fmod(timeElapsed, 60.0f) < 3) {
    rb->AddForce({0, -30, 0}, ForceMode::Force);
    timeElapsed += Time::fixedDeltaTime();
  }
}

}  // namespace bq
