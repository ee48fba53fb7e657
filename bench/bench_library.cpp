// The picture library played through.
//  BM_BotPlaysTheWholeLibrary: the bot completes every picture of assets/Library/, each chosen as a
//    player chooses it in the gallery, in one game world; pictures is how many it completed (all of
//    them, or the run is an error, naming the first it did not), sim_x simulated seconds per real
//    second, longest_game_s the game time of the longest picture (named in the label).
//  BM_GalleryThumbnails: drawing the thumbnails of the gallery's largest category into its atlas
//    (each time another tab shows, spread over frames; the library's level files are read once
//    before); atlas_mb is the atlas's size, most_per_frame_ms the longest share of one frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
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
  double most = 0;
  std::string longest;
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
      // Half an hour of game time: a large picture of 700 beads takes about ten minutes.
      for (int i = 0; i < 60 * 1800 && engine->activeSceneId() == scene; ++i) {
        bot.Tick();
        engine->Frame(1.0 / 60);
      }
      if (engine->activeSceneId() == scene) break;
      game += engine->time - t0;
      if (engine->time - t0 > most) most = engine->time - t0, longest = p.path();
      ++completed;
    }
    real += std::chrono::duration<double>(Clock::now() - start).count();
    if (static_cast<size_t>(completed) != total) {
      const std::string why = "the bot did not complete " + lib.pictures[static_cast<size_t>(completed)].path();
      state.SkipWithError(why.c_str());
    }
  }
  state.counters["pictures"] = completed;
  state.counters["sim_x"] = game / real;
  state.counters["s_per_picture"] = real / static_cast<double>(state.iterations()) / std::max(1, completed);
  state.counters["longest_game_s"] = most;
  state.SetLabel(longest);
}
BENCHMARK(BM_BotPlaysTheWholeLibrary)->Iterations(1)->Unit(benchmark::kSecond);

void BM_GalleryThumbnails(benchmark::State& state) {
  Engine engine;
  TempData data;
  Startup() = {};
  RegisterContent();
  std::vector<GalleryCategory> cats = GalleryCategories();
  GalleryCategory* largest = &cats.front();
  for (GalleryCategory& c : cats)
    if (c.items.size() > largest->items.size()) largest = &c;
  DrawGalleryCategory(*largest);
  while (!DrawMoreThumbnails(kThumbnailsPerFrame)) {
  }  // reads the level files once
  double most = 0;
  for (auto _ : state) {
    Atlases::Get(kGalleryAtlas).width = 0;  // drawn again
    DrawGalleryCategory(*largest);
    for (bool done = false; !done;) {
      const auto start = std::chrono::steady_clock::now();
      done = DrawMoreThumbnails(kThumbnailsPerFrame);
      most = std::max(most, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  state.counters["most_per_frame_ms"] = most;
  const ImageAtlas& atlas = Atlases::Get(kGalleryAtlas);
  state.counters["pictures"] = static_cast<double>(largest->items.size());
  state.counters["atlas_mb"] = static_cast<double>(atlas.rgba.size()) / 1e6;
}
BENCHMARK(BM_GalleryThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
