/*
 * Mixes playing clips into one mono buffer. Start places a clip in a voice, and Mix moves each
 * busy voice through its clip and frees it at the end. A null data pointer marks a free voice, and
 * all the methods go by it.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace bq {

namespace {
// Below the knee the sum passes unchanged; above it, it bends smoothly toward
// full scale instead of clipping hard (which crackles).
constexpr float kKnee = 0.8f;

float Limit(float x) {
  float a = std::fabs(x);
  if (a <= kKnee) return x;
  // The curve leaves the knee with slope 1, so there is no kink: an input of 1.0 gives 0.8 + 0.2 *
  // tanh(1), about 0.95.
  float bent = kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
  return x < 0 ? -bent : bent;
}
}  // namespace

void AudioMixer::Start(const AudioClip& clip, float gain, float pitch) {
  // Written as negated comparisons so that NaN is turned away too.
  if (clip.samples.empty() || clip.sampleRate <= 0 || !(pitch > 0) || !(gain > 0)) return;
  Voice* v = nullptr;
  for (Voice& candidate : voices_)
    if (!candidate.data) {
      v = &candidate;
      break;
    }
  if (!v) v = &*std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) { return a.order < b.order; });
  v->data = clip.samples.data();
  v->length = static_cast<int64_t>(clip.samples.size());
  v->position = 0;
  // A 22050 Hz clip at pitch 1 on a 44100 Hz output moves 0.5 source samples per frame, and at
  // pitch 2 it moves 1.
  v->step = static_cast<double>(pitch) * clip.sampleRate / std::max(outputRate_, 1);
  v->gain = gain;
  v->order = ++started_;
}

void AudioMixer::StopAll() {
  for (Voice& v : voices_) v.data = nullptr;
}

int AudioMixer::playing() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.data; }));
}

void AudioMixer::Mix(float* out, int frames) {
  std::fill(out, out + std::max(frames, 0), 0.0f);
  for (Voice& v : voices_) {
    if (!v.data) continue;
    for (int i = 0; i < frames; ++i) {
      const auto at = static_cast<int64_t>(v.position);
      if (at >= v.length) {
        v.data = nullptr;
        break;
      }
      // Linear interpolation between neighbouring samples; the last one fades to silence.
      const float frac = static_cast<float>(v.position - static_cast<double>(at));
      const float a = v.data[at], b = at + 1 < v.length ? v.data[at + 1] : 0.0f;
      out[i] += (a + (b - a) * frac) * v.gain;
      v.position += v.step;
    }
    // Frees a voice that ended exactly with this buffer, so playing() does not count it until the
    // next Mix.
    if (v.data && static_cast<int64_t>(v.position) >= v.length) v.data = nullptr;
  }
  // Limited after summing, since voices that are quiet alone can add up past full scale.
  for (int i = 0; i < frames; ++i) out[i] = Limit(out[i]);
}

}  // namespace bq
