// One engine frame with 10,000 objects each carrying a behaviour, 1,000
// running tweens and 1,000 waiting routines.
#include <benchmark/benchmark.h>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace {

using namespace bq;

class Spinner : public Behaviour {
 public:
  float angle = 0;
  void Update() override { angle += Time::deltaTime(); }
};

// Never returns: each pass sleeps one period and counts one wake, so `wakes` must stay valid for
// as long as the routine can be resumed.
Routine Waiter(float period, int* wakes) {
  for (;;) {
    co_await WaitForSeconds(period);
    ++*wakes;
  }
}

void BM_EngineFrame(benchmark::State& state) {
  Engine engine;
  Tweens::defaults().update = TweenUpdate::Fixed;
  Tweens::defaults().ignoreTimeScale = true;
  int wakes = 0;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < 10000; ++i) spinners.push_back(&GameObject::Create("o").AddComponent<Spinner>());
  for (int i = 0; i < 1000; ++i)
    Tweens::LocalRotate(spinners[static_cast<size_t>(i)]->transform(), {0, 360, 0}, 1, RotateMode::FullTurn)
        .SetEase(Ease::Linear)
        .SetLoops(-1);
  // Periods run from 0.5 s (i = 0) to 1.499 s (i = 999), which spreads the wakes over many frames.
  for (int i = 0; i < 1000; ++i) spinners[static_cast<size_t>(i)]->StartRoutine(Waiter(0.5f + 0.001f * float(i), &wakes));
  // One frame outside the timing, so that the first-frame work of the new objects is not measured.
  engine.Frame(1.0 / 60);
  for (auto _ : state) engine.Frame(1.0 / 60);
  // A running total over all frames, so it grows with the iteration count.
  state.counters["routine_wakes"] = wakes;
  state.counters["tweens"] = static_cast<double>(engine.activeTweenCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
