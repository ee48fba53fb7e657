#pragma once
// The game's one random stream: xoshiro128** seeded through splitmix64, so a seed gives the same
// sequence on every run, machine and standard library. Each engine owns its stream, seeded with 0
// when the engine is made; a draw with no engine is a mistake that stops the program.
// Single-threaded: draw from the main thread only.
#include <cstdint>

namespace bq {

namespace Random {
// Restarts the stream from seed.
void InitState(uint64_t seed);
// Fills a stream's state as InitState(seed) would (each engine keeps one).
void SeedState(uint32_t (&state)[4], uint64_t seed);
// Uniform in [0, 1], both ends included (24-bit resolution).
float value();
// Uniform integer in [min, max); min when max <= min.
int Range(int min, int max);
// Uniform in [min, max], both ends included.
float Range(float min, float max);
}  // namespace Random

}  // namespace bq
