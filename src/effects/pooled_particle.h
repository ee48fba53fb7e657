#pragma once
// On the root of each pooled particle effect: notices when the effect (its
// children included) has finished and raises onCompleteEvent with itself, once
// per play, since the pool's listener deactivates it.
#include "platform/behaviour.h"
#include "platform/events.h"
#include "platform/particles.h"

namespace bq {

class PooledParticle : public Behaviour {
 public:
  Event<PooledParticle&> onCompleteEvent;
  Vector3 originalScale{1, 1, 1};  // the local scale at creation

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  Ref<ParticleSystem> ps;
};

}  // namespace bq
