#pragma once
// A software mixer for back ends that fill the output buffer themselves (the
// desktop's audio callback): a fixed set of voices, each a clip playing at
// its own gain and rate, summed into one mono buffer.
//
// Mix never allocates, locks or logs, so it may run on an audio thread; the
// caller serialises Start/StopAll with Mix (SDL_LockAudioDevice). A voice
// keeps a pointer into its clip: clips must outlive the mixer's use of them.
#include <array>
#include <cstdint>

#include "platform/audio.h"

namespace bq {

class AudioMixer {
 public:
  static constexpr int kVoices = 24;

  // outputRate: samples per second of the buffers Mix fills.
  explicit AudioMixer(int outputRate = 44100) : outputRate_(outputRate) {}

  // Starts clip at gain and pitch; steals the oldest voice when all are busy.
  void Start(const AudioClip& clip, float gain, float pitch);
  void StopAll();
  // Overwrites out[0..frames) with the sum of the voices, limited to -1..1;
  // finished voices free themselves.
  void Mix(float* out, int frames);
  int playing() const;

 private:
  struct Voice {
    const float* data = nullptr;  // none: free
    int64_t length = 0;
    double position = 0;  // in source samples
    double step = 1;      // source samples per output sample
    float gain = 0;
    uint64_t order = 0;  // start order, for stealing the oldest
  };
  std::array<Voice, kVoices> voices_{};
  uint64_t started_ = 0;
  int outputRate_;
};

}  // namespace bq
