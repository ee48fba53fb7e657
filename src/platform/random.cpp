#include "platform/random.h"

#include <algorithm>

#include "platform/engine.h"

namespace bq {

namespace {

struct Xoshiro128 {
  uint32_t s[4];
};

constexpr uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr Xoshiro128 Seeded(uint64_t seed) {
  uint64_t a = SplitMix64(seed);
  uint64_t b = SplitMix64(seed);
  // splitmix64 is a bijection, so a and b are never both zero (an all-zero state would stick).
  return {{uint32_t(a), uint32_t(a >> 32), uint32_t(b), uint32_t(b >> 32)}};
}

constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// The stream is the current engine's; a draw with no engine stops the
// program (Engine::current), never quietly repeating one number.
uint32_t* State() { return Engine::current().randomState; }

uint32_t Next() {
  uint32_t* s = State();
  const uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

}  // namespace

namespace Random {

void InitState(uint64_t seed) { SeedState(*reinterpret_cast<uint32_t(*)[4]>(State()), seed); }

void SeedState(uint32_t (&out)[4], uint64_t seed) {
  const Xoshiro128 x = Seeded(seed);
  for (int i = 0; i < 4; ++i) out[i] = x.s[i];
}

float value() {
  // 24 bits fit a float's mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
  return float(Next() >> 8) * (1.0f / 16777215.0f);
}

int Range(int min, int max) {
  if (max <= min) return min;
  const uint32_t span = uint32_t(int64_t(max) - int64_t(min));
  // Multiply-shift with rejection (Lemire), so every value in the span is equally likely.
  uint64_t m = uint64_t(Next()) * span;
  uint32_t low = uint32_t(m);
  if (low < span) {
    const uint32_t threshold = uint32_t(-span) % span;
    while (low < threshold) {
      m = uint64_t(Next()) * span;
      low = uint32_t(m);
    }
  }
  return int(int64_t(min) + int64_t(m >> 32));
}

float Range(float min, float max) {
  const float r = min + (max - min) * value();
  // Rounding in the line above can step just past an end.
  return std::clamp(r, std::min(min, max), std::max(min, max));
}

}  // namespace Random

}  // namespace bq
