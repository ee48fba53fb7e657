#pragma once
// An audio back end for tests: silent, it records what the game asks of it.
// `on` false makes it report itself disabled, like the silent default.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace bq::testing {

class RecordingAudio final : public Audio {
 public:
  struct Played {
    std::string name;
    float gain = 0, pitch = 0;
    int64_t frame = 0;
  };
  bool on = true;
  std::vector<Played> played;
  std::map<std::string, AudioClip, std::less<>> clips;
  int recipesRun = 0;
  int stops = 0;

  bool enabled() const override { return on; }
  void Register(const std::string& name, const ClipRecipe& recipe) override {
    if (clips.count(name)) return;
    ++recipesRun;
    clips.emplace(name, recipe());
  }
  bool Has(std::string_view name) const override { return clips.find(name) != clips.end(); }
  void Play(std::string_view name, float gain, float pitch) override {
    played.push_back({std::string(name), gain, pitch, Engine::exists() ? Engine::current().frameCount : 0});
  }
  void StopAll() override { ++stops; }

  std::vector<Played> Of(std::string_view name) const {
    std::vector<Played> out;
    for (const Played& p : played)
      if (p.name == name) out.push_back(p);
    return out;
  }
};

}  // namespace bq::testing
