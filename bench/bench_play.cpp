// Playing the game headless.
//  BM_AutoplayRotation: the bot plays all 13 levels of the rotation; sim_x is simulated seconds per
//    real second (goal: at least 300).
//  BM_BusiestFrame: the processor time of one 60 Hz frame of the largest level at its busiest, over
//    the half second from the last of ten balls leaving the character to the last landing: ten balls
//    in flight to the picture, beads revealed, the coin stack being flown to the camera and counted,
//    and the collect (marker), drop and coin routines all running (goal: at most 0.1 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_runner.h"
#include "stage/layout.h"
#include "content/main_scene.h"
#include "game/game_manager.h"
#include "picture/box.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "player/player.h"
#include "temp_data.h"

namespace {

using namespace bq;
using Clock = std::chrono::steady_clock;

// Standard output goes nowhere while it lives (the runner's per-level lines).
struct Quiet {
  int saved = -1;
  Quiet() {
    std::fflush(stdout);
    saved = dup(1);
    FILE* null = std::fopen("/dev/null", "w");
    if (null) {
      dup2(fileno(null), 1);
      std::fclose(null);
    }
  }
  ~Quiet() {
    std::fflush(stdout);
    if (saved >= 0) {
      dup2(saved, 1);
      close(saved);
    }
  }
};

void BM_AutoplayRotation(benchmark::State& state) {
  double game = 0, real = 0;
  int levels = 0;
  for (auto _ : state) {
    TempData data;
    LogCapture log;
    Options o;
    o.headless = o.autoplay = true;
    o.levels = 13;
    o.dataDir = data.dir;
    FrontEnd headless;
    Clock::time_point start = Clock::now();
    RunResult r;
    {
      Quiet quiet;
      r = RunGame(o, headless);
    }
    real += std::chrono::duration<double>(Clock::now() - start).count();
    game += r.gameSeconds;
    levels = r.levelsCompleted;
    if (r.exitCode != 0 || levels != 13) state.SkipWithError("the bot did not finish the rotation");
  }
  state.counters["sim_x"] = game / real;
  state.counters["game_s"] = game / static_cast<double>(state.iterations());
  state.counters["levels"] = levels;
}
BENCHMARK(BM_AutoplayRotation)->Iterations(3)->Unit(benchmark::kSecond);

// ---------------------------------------------------------------------------

constexpr int kParrot = 12;  // catalogue entry of the largest level
constexpr int kWindow = 30;  // frames timed per scenario: 0.5 s, until the last ball lands

struct Scenario {
  // First: the data folder and the start-up settings are this engine's.
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  TempData data;
  LogCapture log;
  Player* p = nullptr;
  std::string error;

  void Frame() { engine->Frame(1.0 / 60); }
  template <class F>
  bool FramesUntil(F done, int max = 60 * 20) {
    for (int i = 0; i < max && !done(); ++i) Frame();
    return done();
  }
  // Two frames: at 60 Hz one in six has no physics step to report the zones.
  void Place(Vector3 at) {
    p->transform().SetPosition({at.x, 0, at.z});
    Frame();
    Frame();
  }
  bool Fail(const char* why) {
    error = why;
    return false;
  }

  // Plays Parrot to the moment the second load of ten balls has all left the character, while the
  // first load's ten coins are being counted and the second collection still shows its marker.
  bool Prepare() {
    Startup().testMode = true;
    Startup().testLevel = kParrot;
    RegisterContent();
    engine->LoadSceneImmediately("Main");
    if (!GameState::Current().startupError.empty()) return Fail("no level");
    p = GameManager::Player();
    InputSystem::Get().Press({270, 480});
    Frame();
    InputSystem::Get().Release({270, 480});
    Frame();

    Vector3 box = GameManager::FindBox(1)->transform().position();
    auto collect = [&] {
      Place(box);
      p->OnWalkStopped();
      return FramesUntil([&] { return p->collectedBalls.size() == 10; });
    };
    auto drop = [&] {
      Place(Layout::kDeliveryPoint);
      p->OnWalkStopped();
    };
    if (!collect()) return Fail("first collection");
    drop();
    if (!FramesUntil([&] { return p->collectedBalls.empty(); })) return Fail("first delivery");
    const double thrown = engine->time;
    // The first load's coins reach the stack 3.7 s after the throws; the second load is on the
    // back by then, and its marker still shows.
    FramesUntil([&] { return engine->time >= thrown + 2.9; });
    if (!collect()) return Fail("second collection");
    // The walk stop comes so that the last ball leaves just as the coin count begins.
    Place(Layout::kDeliveryPoint);
    if (!FramesUntil([&] { return p->coins.size() == 10 && p->coinTimeElapsed >= 0.7f; }))
      return Fail("no coin stack");
    p->OnWalkStopped();
    if (!FramesUntil([&] { return p->collectedBalls.empty() && p->coinCollectionCor.running(); }))
      return Fail("second delivery");
    if (!p->collectCor.running() || !p->dropCor.running()) return Fail("a routine ended");
    return true;
  }
  // Thrown balls fly at the root of the scene; the idle ones are inactive.
  int BallsInFlight() {
    int n = 0;
    for (auto& r : engine->roots())
      if (r->name.view().starts_with("Ball_") && r->activeSelf()) ++n;
    return n;
  }
};

// The calling thread's processor time: the simulation's own cost, without the wait for the disk
// when the coin count ends with a save inside the window (the file is synced; see save_ms).
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void BM_BusiestFrame(benchmark::State& state) {
  int balls = 0, coins = 0;
  double slowestCpu = 0, save = 0;
  for (auto _ : state) {
    Scenario s;
    if (!s.Prepare()) {
      state.SkipWithError(s.error.c_str());
      break;
    }
    balls = s.BallsInFlight();
    coins = static_cast<int>(s.p->coins.size());
    double total = 0;
    for (int i = 0; i < kWindow; ++i) {
      double cpu = ThreadSeconds();
      s.Frame();
      cpu = ThreadSeconds() - cpu;
      total += cpu;
      slowestCpu = std::max(slowestCpu, cpu);
    }
    state.SetIterationTime(total / kWindow);
    Clock::time_point start = Clock::now();
    GameManager::Save();
    save += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["balls_in_flight"] = balls;
  state.counters["coins_queued"] = coins;
  state.counters["slowest_frame_us"] = 1e6 * slowestCpu;
  state.counters["save_ms"] = 1e3 * save / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusiestFrame)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
