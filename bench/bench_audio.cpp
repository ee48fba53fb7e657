// Sound costs: rendering the game's clips (once, at start-up, when a device
// is open) and one mixing callback with every voice busy.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "content/sounds.h"
#include "platform/audio.h"
#include "platform/audio_mixer.h"

namespace {

class Keeping final : public bq::Audio {
 public:
  std::map<std::string, bq::AudioClip, std::less<>> clips;
  bool enabled() const override { return true; }
  void Register(const std::string& name, const bq::ClipRecipe& recipe) override { clips.emplace(name, recipe()); }
  bool Has(std::string_view name) const override { return clips.find(name) != clips.end(); }
  void Play(std::string_view, float, float) override {}
  void StopAll() override {}
};

void BM_RenderGameClips(benchmark::State& state) {
  size_t samples = 0;
  for (auto _ : state) {
    Keeping audio;
    bq::RegisterSounds(audio);
    samples = 0;
    for (auto& [name, clip] : audio.clips) samples += clip.samples.size();
    benchmark::DoNotOptimize(samples);
  }
  state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_RenderGameClips)->Unit(benchmark::kMillisecond);

// A 512-frame callback (11.6 ms of sound at 44.1 kHz) with all 24 voices at odd pitches.
void BM_MixCallbackAllVoices(benchmark::State& state) {
  Keeping audio;
  bq::RegisterSounds(audio);
  const bq::AudioClip& clip = audio.clips.find("level-complete")->second;
  bq::AudioMixer mixer;
  std::vector<float> out(512);
  for (auto _ : state) {
    state.PauseTiming();
    mixer.StopAll();
    for (int i = 0; i < bq::AudioMixer::kVoices; ++i) mixer.Start(clip, 0.1f, 1.0f + 0.013f * static_cast<float>(i));
    state.ResumeTiming();
    mixer.Mix(out.data(), 512);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixCallbackAllVoices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
