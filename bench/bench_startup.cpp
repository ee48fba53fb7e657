// Start-up to the menu: loading "Main" with a 64x64 picture of 8 groups (4,096
// beads), read from a generated level file. The first load of an engine reads
// and builds the template; a reload clones the kept template again. Both run
// the whole start-up: save file, UI, Level.Init (two clones per bead), boxes.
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

constexpr int kSide = 64;
constexpr int kGroups = 8;
constexpr int kBeads = kSide * kSide;

// Eight bands of 64x8, the last named "final"; every cell a bead.
std::string BigLevel() {
  std::string text = "name Big\n";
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
    Files::WriteTextAtomic(root + "/assets/Levels/Big.txt", BigLevel());
    Files::WriteTextAtomic(root + "/assets/Levels/catalogue.json", R"({"beedMaps": [{"name": "Big", "order": 0}]})");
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

bool Built(benchmark::State& state) {
  Level* level = GameManager::Level();
  if (!level || level->totalBeeds() != kBeads || !GameManager::startupError.empty()) {
    state.SkipWithError(("start-up did not build the picture: " + GameManager::startupError).c_str());
    return false;
  }
  return true;
}

// The program's first start-up: a fresh engine reads the level file and builds its template.
void BM_StartupFirstLoad(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    RegisterContent();
    state.ResumeTiming();
    engine->LoadSceneImmediately("Main");
    state.PauseTiming();
    if (!Built(state)) break;
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["beads"] = kBeads;
}
BENCHMARK(BM_StartupFirstLoad)->Unit(benchmark::kMillisecond);

// "Next level": the old scene goes and "Main" is built again from the kept template.
void BM_StartupReload(benchmark::State& state) {
  Setup();
  Engine engine;
  RegisterContent();
  engine.LoadSceneImmediately("Main");
  if (!Built(state)) return;
  size_t objects = 0;
  for (auto _ : state) {
    LogCapture quiet;  // the scene's analytics copies warn as they go
    engine.LoadSceneImmediately("Main");
    state.PauseTiming();
    if (!Built(state)) break;
    objects = engine.objectCount();
    state.ResumeTiming();
  }
  state.counters["beads"] = kBeads;
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_StartupReload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
