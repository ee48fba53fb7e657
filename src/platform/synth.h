#pragma once
// A small synthesizer: renders a list of notes into a clip. Each note is one
// oscillator (or filtered noise) with a pitch glide and an envelope: a short
// linear attack, an exponential decay, and a fade over the last few
// milliseconds so that no note ends with a click.
//
// Deterministic: the same notes and seed give the same samples on every run
// (noise comes from the seeded generator here, not from the global one).
// Times in seconds, frequencies in Hz, gains as linear amplitude.
#include <cstdint>
#include <vector>

#include "platform/audio.h"

namespace bq {

enum class Wave { Sine, Triangle, Noise };

struct Note {
  double at = 0;          // start within the clip
  double length = 0.1;    // until silence
  float hz = 440;         // at the start
  float hzEnd = 0;        // at the end (exponential glide); 0 keeps hz
  Wave wave = Wave::Sine;
  float gain = 0.3f;
  float attack = 0.004f;  // rise from silence
  float decay = 0.1f;     // time for the level to fall to about a third (e^-1)
  float overtone = 0;     // level of a sine an octave up, relative to the note (warmth, bell)
  float tone = 0;         // Noise only: low-pass corner in Hz (0: unfiltered)
};

// The clip of the notes, long enough for the last to end.
AudioClip Synthesize(const std::vector<Note>& notes, uint32_t seed = 1, int sampleRate = 44100);

}  // namespace bq
