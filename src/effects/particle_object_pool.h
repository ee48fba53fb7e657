#pragma once
// A fixed stock of one-shot particle effects cloned from one template and
// played on request. Idle effects are inactive children of the pool, queued
// first in, first out; playing ones are not tracked and come back through
// their PooledParticle's onCompleteEvent. The pool never destroys or shrinks.
#include <cstdint>
#include <deque>

#include "effects/pooled_particle.h"
#include "platform/behaviour.h"

namespace bq {

// A colour in 8-bit channels.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  Color ToColor() const { return Color::FromBytes(r, g, b, a); }
};

class ParticleObjectPool : public Behaviour {
 public:
  // Set by the scene: the effect template (a PooledParticle and a
  // ParticleSystem on its root) and the number of idle effects Refill keeps.
  Ref<GameObject> cubeTemplate;
  int capacity = 0;
  std::deque<Ref<PooledParticle>> pool;  // idle effects only
  int counter = 0;                       // unused

  // Same as Refill.
  void Init();
  // Clones effects until `capacity` are idle; playing ones are not counted.
  void Refill();
  // Plays the effect idle longest at `position` (world), its local scale set to
  // originalScale * scaleFactor when `scale`. Nothing happens on an empty pool.
  void Spawn(Vector3 position, bool scale, float scaleFactor);
  // The same with the start colour random between the two colours.
  void Spawn(Vector3 position, Color32 startColor, Color32 endColor, bool scale, float scaleFactor);
  // Takes a finished effect back: queued, original scale, inactive.
  void Put(PooledParticle& pooledParticle);

 private:
  PooledParticle* TakeIdle();
  void Play(PooledParticle& p, bool scale, float scaleFactor);
};

}  // namespace bq
