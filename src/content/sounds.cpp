/*
 * Describes each of the game's sound effects as a short list of notes and noise bursts, which the
 * synthesizer turns into a clip. The builders take no input and share only the pitch constants.
 * Registration ties each builder to a sound name and passes the function itself, not a finished
 * clip.
 */
#include "content/sounds.h"

#include <string>

#include "game/game_sound.h"
#include "platform/audio.h"
#include "platform/synth.h"

namespace bq {

namespace {
// Soft and short: sines and triangles with quick decays, a little filtered
// noise for air. Frequencies are notes of C major so that sounds heard
// together agree.
constexpr float kC5 = 523.25f, kD5 = 587.33f, kE5 = 659.26f, kG5 = 783.99f, kC6 = 1046.50f, kE6 = 1318.51f,
                kB6 = 1975.53f;

// A tone sliding up from 587 to about 862 Hz, with a 0.02 s noise tick at its start.
AudioClip PickUp() {
  return Synthesize({
      {.length = 0.09, .hz = kD5, .hzEnd = kG5 * 1.1f, .gain = 0.45f, .attack = 0.003f, .decay = 0.04f, .overtone = 0.25f},
      {.length = 0.02, .hz = 1, .wave = Wave::Noise, .gain = 0.15f, .attack = 0.001f, .decay = 0.008f, .tone = 3000},
  });
}

// Noise carries this one: its gain is 0.9 against 0.06 for the rising tone beneath.
AudioClip Throw() {
  return Synthesize({
      {.length = 0.16, .hz = 1, .hzEnd = 4, .wave = Wave::Noise, .gain = 0.9f, .attack = 0.04f, .decay = 0.1f, .tone = 600},
      {.length = 0.14, .hz = 330, .hzEnd = 520, .gain = 0.06f, .attack = 0.02f, .decay = 0.08f},
  });
}

AudioClip Land() {
  return Synthesize({
      {.length = 0.22, .hz = kG5, .gain = 0.45f, .attack = 0.002f, .decay = 0.07f, .overtone = 0.35f},
      {.length = 0.06, .hz = kG5 / 2, .wave = Wave::Triangle, .gain = 0.12f, .attack = 0.002f, .decay = 0.025f},
  });
}

// The second note enters at 0.05 s, while the first lasts until 0.12 s, so the two overlap; the
// notes end at 0.25 s.
AudioClip Coin() {
  return Synthesize({
      {.length = 0.12, .hz = kE6, .gain = 0.3f, .attack = 0.002f, .decay = 0.05f, .overtone = 0.2f},
      {.at = 0.05, .length = 0.2, .hz = kB6, .gain = 0.3f, .attack = 0.002f, .decay = 0.08f, .overtone = 0.15f},
  });
}

AudioClip LevelComplete() {
  std::vector<Note> notes;
  const float arpeggio[] = {kC5, kE5, kG5, kC6};
  // Starts fall at 0, 0.11, 0.22 and 0.33 s, so the last note rings until 0.83 s, into the chord
  // below.
  for (int i = 0; i < 4; ++i)
    notes.push_back({.at = 0.11 * i, .length = 0.5, .hz = arpeggio[i], .wave = Wave::Triangle, .gain = 0.22f,
                     .attack = 0.004f, .decay = 0.18f, .overtone = 0.2f});
  // All four pitches sound together here, each at half the arpeggio's gain because their levels
  // add up.
  for (float hz : arpeggio)
    notes.push_back({.at = 0.5, .length = 1.0, .hz = hz, .gain = 0.11f, .attack = 0.012f, .decay = 0.45f, .overtone = 0.1f});
  notes.push_back({.at = 0.5, .length = 0.45, .hz = 1, .wave = Wave::Noise, .gain = 0.12f, .attack = 0.01f, .decay = 0.2f,
                   .tone = 6000});
  return Synthesize(notes, 7);
}

AudioClip Tap() {
  return Synthesize({
      {.length = 0.05, .hz = kC6, .hzEnd = kG5, .gain = 0.35f, .attack = 0.001f, .decay = 0.018f},
      {.length = 0.012, .hz = 1, .wave = Wave::Noise, .gain = 0.1f, .attack = 0.0005f, .decay = 0.005f, .tone = 4000},
  });
}
}  // namespace

void RegisterSounds(Audio& audio) {
  if (!audio.enabled()) return;
  // A new sound needs its own line here as well as a builder.
  audio.Register(std::string(GameSound::kPickUp), PickUp);
  audio.Register(std::string(GameSound::kThrow), Throw);
  audio.Register(std::string(GameSound::kLand), Land);
  audio.Register(std::string(GameSound::kCoin), Coin);
  audio.Register(std::string(GameSound::kLevelComplete), LevelComplete);
  audio.Register(std::string(GameSound::kTap), Tap);
}

}  // namespace bq
