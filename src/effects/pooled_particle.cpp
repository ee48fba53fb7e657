#include "effects/pooled_particle.h"

namespace bq {

void PooledParticle::Awake() { originalScale = transform().localScale(); }

void PooledParticle::Start() { ps = GetComponent<ParticleSystem>(); }

void PooledParticle::Update() {
  // Without an effect there is nothing to wait for: hand the object back.
  if (!ps || !ps->IsAlive(true)) onCompleteEvent.Invoke(*this);
}

}  // namespace bq
