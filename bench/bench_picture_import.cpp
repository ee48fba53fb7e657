// A picture made into a level, from decoded pixels to level text: a
// photo-sized picture (smooth colour fields with noise) by size, at the
// old default and the largest width and group count, and at the width chosen
// from the picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "import/picture_import.h"

namespace {

std::vector<unsigned char> Photo(int w, int h) {
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  uint32_t s = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      const int noise = static_cast<int>(s >> 27) - 16;
      unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      auto ch = [&](int v) { return static_cast<unsigned char>(std::clamp(v + noise, 0, 255)); };
      p[0] = ch(255 * x / w), p[1] = ch(255 * y / h), p[2] = ch(255 - 255 * (x + y) / (w + h)), p[3] = 255;
    }
  return px;
}

// Arguments: megapixels (as width 4/3 of height), beads across, groups.
void BM_ImportPicture(benchmark::State& state) {
  const int h = state.range(0) == 12 ? 3000 : 1000;
  const int w = h * 4 / 3;
  const std::vector<unsigned char> px = Photo(w, h);
  bq::PictureSettings settings;
  settings.width = static_cast<int>(state.range(1));
  settings.colours = static_cast<int>(state.range(2));
  settings.name = "Bench";
  for (auto _ : state) {
    bq::ImportedPicture made;
    std::string error;
    if (!bq::ImportPicture({w, h, px.data()}, settings, made, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(made.levelText.data());
  }
  state.counters["megapixels"] = w * static_cast<double>(h) / 1e6;
}
// Width 0: chosen from the picture, which makes the level at two sizes or more.
BENCHMARK(BM_ImportPicture)->Args({1, 24, 6})->Args({12, 24, 6})->Args({12, 64, 8})->Args({1, 0, 6})->Args({12, 0, 6})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
