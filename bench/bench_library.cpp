// The picture library played through.
//  BM_BotPlaysTheWholeLibrary: the bot completes every picture of assets/Library/, each chosen as a
//    player chooses it in the gallery, in one game world; pictures is how many it completed (all of
//    them, or the run is an error), sim_x simulated seconds per real second.
//  BM_GalleryThumbnails: drawing every thumbnail of the gallery into its atlas (once per new
//    picture of your own; the library's level files are read once before).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/bot.h"
#include "content/gallery_content.h"
#include "content/library.h"
#include "content/main_scene.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "temp_data.h"
#include "game/game_state.h"
#include "game/played_picture.h"

namespace {

using namespace bq;
using Clock = std::chrono::steady_clock;

void BM_BotPlaysTheWholeLibrary(benchmark::State& state) {
  double game = 0, real = 0;
  int completed = 0;
  size_t total = 0;
  for (auto _ : state) {
    auto engine = std::make_unique<Engine>();
    TempData data;
    Startup() = {};
    LogCapture quiet(false);
    RegisterContent();
    const Library& lib = LibraryAsset();
    total = lib.pictures.size();
    completed = 0;
    const Clock::time_point start = Clock::now();
    for (const LibraryPicture& p : lib.pictures) {
      PlayedPicture::Current().chosen = p.path();
      engine->LoadSceneImmediately("Main");
      if (!GameState::Current().startupError.empty()) break;
      const double t0 = engine->time;
      Bot bot;
      const int scene = engine->activeSceneId();
      for (int i = 0; i < 60 * 600 && engine->activeSceneId() == scene; ++i) {
        bot.Tick();
        engine->Frame(1.0 / 60);
      }
      if (engine->activeSceneId() == scene) break;
      game += engine->time - t0;
      ++completed;
    }
    real += std::chrono::duration<double>(Clock::now() - start).count();
    if (static_cast<size_t>(completed) != total) state.SkipWithError("the bot did not complete every library picture");
  }
  state.counters["pictures"] = completed;
  state.counters["sim_x"] = game / real;
  state.counters["s_per_picture"] = real / static_cast<double>(state.iterations()) / std::max(1, completed);
}
BENCHMARK(BM_BotPlaysTheWholeLibrary)->Iterations(1)->Unit(benchmark::kSecond);

void BM_GalleryThumbnails(benchmark::State& state) {
  Engine engine;
  TempData data;
  Startup() = {};
  RegisterContent();
  std::vector<GalleryCategory> cats = GalleryCategories();  // reads the level files once
  size_t pictures = 0;
  for (const GalleryCategory& c : cats) pictures += c.items.size();
  for (auto _ : state) {
    Atlases::Get(kGalleryAtlas).width = 0;  // drawn again
    benchmark::DoNotOptimize(GalleryCategories());
  }
  state.counters["pictures"] = static_cast<double>(pictures);
}
BENCHMARK(BM_GalleryThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
