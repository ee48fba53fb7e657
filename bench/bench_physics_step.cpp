// One fixed step of the physics service with a walking capsule that keeps
// crossing trigger zones, as the character does, for a few and for many zones.
#include <benchmark/benchmark.h>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace {

using namespace bq;

// Walks back and forth along x between -limit and +limit.
class Pacer : public Behaviour {
 public:
  float limit = 10;
  float speed = 5;
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    float x = rb->position().x;
    if (x > limit) speed = -5;
    if (x < -limit) speed = 5;
    rb->SetVelocity({speed, 0, 0});
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  const int zones = static_cast<int>(state.range(0));
  Engine engine;
  engine.BuildAndWake([&] {
    GameObject& ground = GameObject::Create("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {100, 1, 100};
    for (int i = 0; i < zones; ++i) {
      GameObject& z = GameObject::Create("Zone");
      // A row the walker crosses, the rest in a grid beside it.
      float x = -9.0f + 18.0f * static_cast<float>(i % 10) / 9.0f;
      z.transform().SetPosition({x, 1, 4.0f * static_cast<float>(i / 10)});
      auto& box = z.AddComponent<BoxCollider>();
      box.isTrigger = true;
      box.size = {1, 2, 3};
    }
    GameObject& walker = GameObject::Create("Walker");
    walker.AddComponent<CapsuleCollider>().center = {0, 1, 0};
    walker.AddComponent<Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
    walker.AddComponent<Pacer>();
  });
  for (auto _ : state) engine.Frame(engine.settings.fixedDeltaTime);  // one physics step per frame
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStep)->Arg(3)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
