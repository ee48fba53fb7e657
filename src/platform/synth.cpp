#include "platform/synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bq {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kEndFade = 0.005;

// xorshift32: tiny, and its own state, so the global generator's sequence is untouched.
struct Noise {
  uint32_t s;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

// One cycle of a sine, looked up with linear interpolation: a few times
// cheaper than std::sin, and still far below what the ear can tell (1e-6).
constexpr int kTable = 2048;
const std::array<double, kTable + 1>& SineTable() {
  static const std::array<double, kTable + 1> table = [] {
    std::array<double, kTable + 1> t{};
    for (int i = 0; i <= kTable; ++i) t[static_cast<size_t>(i)] = std::sin(kTwoPi * i / kTable);
    return t;
  }();
  return table;
}

// p: the phase as a fraction of a cycle, in [0, 1).
double Sine(const std::array<double, kTable + 1>& table, double p) {
  const double x = p * kTable;
  const auto i = static_cast<size_t>(x);
  const double f = x - static_cast<double>(i);
  return table[i] + (table[i + 1] - table[i]) * f;
}

void Render(const Note& n, uint32_t seed, int rate, std::vector<float>& out) {
  if (!(n.length > 0) || !(n.hz > 0)) return;
  const auto first = static_cast<int64_t>(std::llround(std::max(0.0, n.at) * rate));
  const auto count = static_cast<int64_t>(std::llround(n.length * rate));
  const double ratio = n.hzEnd > 0 ? static_cast<double>(n.hzEnd) / n.hz : 1.0;
  const double attack = std::max(0.0, static_cast<double>(n.attack));
  const double decay = std::max(1e-4, static_cast<double>(n.decay));
  const auto& table = SineTable();
  Noise noise{seed ? seed : 1u};
  // Glide and decay advance by a constant factor per sample: no pow or exp per sample.
  const double glideStep = ratio == 1.0 ? 1.0 : std::pow(ratio, 1.0 / (n.length * rate));
  const double decayStep = std::exp(-1.0 / (decay * rate));
  double glide = 1, fall = 1, phase = 0, low = 0, a = 0;
  for (int64_t i = 0; i < count; ++i, glide *= glideStep) {
    const double t = static_cast<double>(i) / rate;
    double env = t < attack ? t / attack : (fall *= decayStep);
    env *= std::min(1.0, (n.length - t) / kEndFade);
    double v;
    if (n.wave == Wave::Noise) {
      const double white = noise.Next();
      if (n.tone > 0) {
        // The filter's corner follows the glide; recomputed every few samples, as it moves slowly.
        if ((i & 15) == 0) a = 1.0 - std::exp(-kTwoPi * std::min(n.tone * glide, rate * 0.45) / rate);
        low += a * (white - low);
        v = low;
      } else {
        v = white;
      }
    } else {
      const double p = phase - std::floor(phase);
      v = n.wave == Wave::Sine ? Sine(table, p) : 4.0 * std::fabs(p - 0.5) - 1.0;
      if (n.overtone != 0) {
        const double p2 = 2 * p;
        v += n.overtone * Sine(table, p2 - std::floor(p2));
      }
      phase += n.hz * glide / rate;
    }
    out[static_cast<size_t>(first + i)] += static_cast<float>(v * env * n.gain);
  }
}
}  // namespace

AudioClip Synthesize(const std::vector<Note>& notes, uint32_t seed, int sampleRate) {
  AudioClip clip;
  clip.sampleRate = sampleRate;
  double end = 0;
  for (const Note& n : notes) end = std::max(end, std::max(0.0, n.at) + std::max(0.0, n.length));
  clip.samples.assign(static_cast<size_t>(std::llround(end * sampleRate)) + 1, 0.0f);
  uint32_t index = 0;
  for (const Note& n : notes) Render(n, seed ^ (++index * 0x9E3779B9u), sampleRate, clip.samples);
  return clip;
}

}  // namespace bq
