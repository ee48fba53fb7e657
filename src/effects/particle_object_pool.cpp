/*
 * Circulates a stock of particle effects: Refill clones them into the queue, Spawn takes one from
 * the front and plays it, and the listener attached at cloning hands it to Put when it finishes,
 * which queues it at the back. Spawning does not clone, so a request that finds the queue empty is
 * dropped.
 */
#include "effects/particle_object_pool.h"

#include <cassert>

#include "platform/particles.h"

namespace bq {

void ParticleObjectPool::Init() { Refill(); }

void ParticleObjectPool::Refill() {
  if (!cubeTemplate) return;
  // With a capacity of 10 and 7 idle, three are cloned; a surplus makes n negative and the loop
  // does nothing.
  const int n = capacity - static_cast<int>(pool.size());
  for (int i = 0; i < n; ++i) {
    GameObject& clone = Instantiate(*cubeTemplate);
    auto* p = clone.GetComponent<PooledParticle>();
    if (!p) {
      assert(!"ParticleObjectPool: cubeTemplate needs a PooledParticle on its root");
      // Further clones of this template would lack the component too, so filling stops here.
      Destroy(&clone);
      return;
    }
    Ref<ParticleObjectPool> self = this;
    p->onCompleteEvent.AddListener([self](PooledParticle& done) {
      if (self) self->Put(done);
    });
    clone.SetActive(false);
    pool.emplace_back(p);
    clone.transform().SetParent(&transform(), true);
  }
}

PooledParticle* ParticleObjectPool::TakeIdle() {
  while (!pool.empty()) {
    Ref<PooledParticle> p = pool.front();
    pool.pop_front();
    if (p) return p.get();  // an effect destroyed by other code is skipped
  }
  return nullptr;
}

void ParticleObjectPool::Play(PooledParticle& p, bool scale, float scaleFactor) {
  p.gameObject().SetActive(true);
  // Scaled from originalScale, not the current scale, so factors do not build up over reuse;
  // without scale the size Put restored stands.
  if (scale) p.transform().SetLocalScale(p.originalScale * scaleFactor);
  if (auto* ps = p.GetComponent<ParticleSystem>()) ps->Play(true);
}

void ParticleObjectPool::Spawn(Vector3 position, bool scale, float scaleFactor) {
  PooledParticle* p = TakeIdle();
  if (!p) return;
  p->transform().SetPosition(position);
  Play(*p, scale, scaleFactor);
}

void ParticleObjectPool::Spawn(Vector3 position, Color32 startColor, Color32 endColor, bool scale, float scaleFactor) {
  PooledParticle* p = TakeIdle();
  if (!p) return;
  p->transform().SetPosition(position);
  if (auto* ps = p->GetComponent<ParticleSystem>()) ps->SetStartColorRandomBetween(startColor.ToColor(), endColor.ToColor());
  Play(*p, scale, scaleFactor);
}

void ParticleObjectPool::Put(PooledParticle& pooledParticle) {
  pool.emplace_back(&pooledParticle);
  pooledParticle.transform().SetLocalScale(pooledParticle.originalScale);
  pooledParticle.gameObject().SetActive(false);
}

}  // namespace bq
