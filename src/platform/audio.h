#pragma once
// Sound. The game registers short clips under names and plays them by name,
// with a gain and a pitch; a back end turns that into sound on the machine.
//
// Clips are mono PCM: floats in -1..1 at the clip's own sample rate. They are
// registered as recipes (a function that renders the clip), so that the
// silent back end, NullAudio, never renders one: a run without sound (headless,
// tests) synthesizes nothing and mixes nothing. Each engine owns its back end
// (Engine::audio); NullAudio until a front end installs another.
// Main thread only; a back end that mixes on another thread locks for itself.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bq {

struct AudioClip {
  int sampleRate = 44100;
  std::vector<float> samples;
  double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

using ClipRecipe = std::function<AudioClip()>;

class Audio {
 public:
  virtual ~Audio() = default;
  // False for a back end that makes no sound: callers may skip work that only sound needs.
  virtual bool enabled() const = 0;
  // Renders the clip with recipe and keeps it under name. A name registered
  // before keeps its first clip, so a clip never changes under a playing voice.
  virtual void Register(const std::string& name, const ClipRecipe& recipe) = 0;
  virtual bool Has(std::string_view name) const = 0;
  // Starts the clip from its beginning. gain scales the amplitude (0..1);
  // pitch the playback rate (2: an octave higher and half as long). Voices
  // overlap; when all are busy the oldest gives way. An unknown name plays nothing.
  virtual void Play(std::string_view name, float gain = 1, float pitch = 1) = 0;
  // Silences every voice at once.
  virtual void StopAll() = 0;
};

// The default: plays nothing, renders nothing (recipes are dropped uncalled).
class NullAudio final : public Audio {
 public:
  bool enabled() const override { return false; }
  void Register(const std::string&, const ClipRecipe&) override {}
  bool Has(std::string_view) const override { return false; }
  void Play(std::string_view, float, float) override {}
  void StopAll() override {}
};

}  // namespace bq
