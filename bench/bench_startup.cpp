// Start-up to the menu: loading "Main" with a 64x64 picture of 8 groups (4,096
// beads), read from a generated level file. The first load of an engine reads
// and builds the template; a reload unloads the old scene and clones the kept
// template again. Both run the whole start-up: save file, UI, Level.Init (two
// clones per bead), boxes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/assets.h"
#include "content/main_scene.h"
#include "game/game_manager.h"
#include "picture/level.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

using namespace bq;

constexpr int kGroups = 8;
// Picture sides measured: 256, 1,024 and 4,096 beads (the most a level file
// may hold); catalogue entry i has side kSides[i].
constexpr int kSides[] = {16, 32, 64};

// Eight bands of side x side/8, the last named "final"; every cell a bead.
std::string BigLevel(int kSide) {
  std::string text = "name Big" + std::to_string(kSide) + "\n";
  const char symbols[kGroups + 1] = "ABCDEFGH";
  for (int g = 0; g < kGroups; ++g)
    text += std::string("group ") + symbols[g] + " " + std::to_string(30 * g) + " 120 " + std::to_string(240 - 30 * g) +
            (g == kGroups - 1 ? " final\n" : " band" + std::to_string(g) + "\n");
  text += "grid\n";
  for (int y = 0; y < kSide; ++y) text += std::string(kSide, symbols[y * kGroups / kSide]) + "\n";
  return text;
}

// A temporary assets folder with the level and a one-entry catalogue, and a
// temporary data folder; both removed at exit.
struct Folders {
  std::string root;
  Folders() {
    char tmpl[] = "/tmp/bq_bench_XXXXXX";
    if (mkdtemp(tmpl)) root = tmpl;
    Files::EnsureDirectory(root + "/assets/Levels");
    std::string catalogue = "{\"beedMaps\": [";
    for (size_t i = 0; i < std::size(kSides); ++i) {
      std::string name = "Big" + std::to_string(kSides[i]);
      Files::WriteTextAtomic(root + "/assets/Levels/" + name + ".txt", BigLevel(kSides[i]));
      catalogue += (i ? ", " : "") + std::string("{\"name\": \"") + name + "\", \"order\": " + std::to_string(i) + "}";
    }
    Files::WriteTextAtomic(root + "/assets/Levels/catalogue.json", catalogue + "]}");
  }
  // Both folders belong to an engine: give them to each new one.
  void Use() const {
    Assets::SetDir(root + "/assets");
    Files::SetPersistentDataPath(root + "/data");
  }
  ~Folders() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};
Folders& Setup() {
  static Folders f;
  return f;
}

// Chooses catalogue entry `index` at the next start-up.
int Choose(int64_t index) {
  Startup().testMode = true;
  Startup().testLevel = static_cast<int>(index);
  return kSides[index] * kSides[index];
}

bool Built(benchmark::State& state, int kBeads) {
  Level* level = GameManager::Level();
  if (!level || level->totalBeeds() != float(kBeads) || !GameState::Current().startupError.empty()) {
    state.SkipWithError(("start-up did not build the picture: " + GameState::Current().startupError).c_str());
    return false;
  }
  return true;
}

// The program's first start-up: a fresh engine reads the level file and builds its template.
void BM_StartupFirstLoad(benchmark::State& state) {
  Setup();
  const int kBeads = kSides[state.range(0)] * kSides[state.range(0)];
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    Setup().Use();
    Choose(state.range(0));
    RegisterContent();
    state.ResumeTiming();
    engine->LoadSceneImmediately("Main");
    state.PauseTiming();
    if (!Built(state, kBeads)) break;
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["beads"] = kBeads;
}
BENCHMARK(BM_StartupFirstLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// `engine` with the benchmark's picture loaded once and a frame played; the
// number of beads, or 0 when the start-up failed.
int LoadedOnce(benchmark::State& state, Engine& engine) {
  Setup().Use();
  const int kBeads = Choose(state.range(0));
  RegisterContent();
  engine.LoadSceneImmediately("Main");
  if (!Built(state, kBeads)) return 0;
  engine.Frame(1.0 / 60);
  return kBeads;
}

// "Next level": the old scene goes and "Main" is built again from the kept template.
void BM_StartupReload(benchmark::State& state) {
  Setup();
  Engine engine;
  const int kBeads = LoadedOnce(state, engine);
  if (!kBeads) return;
  LogCapture quiet(false);  // the scene's analytics copies warn as they go
  for (auto _ : state) {
    engine.LoadSceneImmediately("Main");
    state.PauseTiming();
    if (!Built(state, kBeads)) break;
    // The frames after the reload free the old scene, a part each; a level
    // is played (its beads started) before the next reload.
    engine.FreeRetired();
    engine.Frame(1.0 / 60);
    state.ResumeTiming();
  }
  state.counters["beads"] = kBeads;
}
BENCHMARK(BM_StartupReload)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// What the frames after a reload spend freeing the old scene: the worst frame
// (a full share of objects) and the number of frames it takes.
void BM_RetiredFreeFrame(benchmark::State& state) {
  Setup();
  Engine engine;
  const int kBeads = LoadedOnce(state, engine);
  if (!kBeads) return;
  LogCapture quiet(false);
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine.LoadSceneImmediately("Main");
    state.ResumeTiming();
    engine.FreeRetired(Engine::kRetiredFreedPerFrame);
    state.PauseTiming();
    for (frames = 1; engine.FreeRetired(Engine::kRetiredFreedPerFrame);) ++frames;
    engine.Frame(1.0 / 60);
    state.ResumeTiming();
  }
  state.counters["beads"] = kBeads;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_RetiredFreeFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
