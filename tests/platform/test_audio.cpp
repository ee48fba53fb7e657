// The synthesizer, the software mixer and the silent default back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/audio_mixer.h"
#include "platform/engine.h"
#include "platform/synth.h"

namespace bq {
namespace {

// Upward zero crossings in samples [from, to): the frequency of a pure tone times the seconds.
int Crossings(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.size()); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++n;
  return n;
}

float Peak(const std::vector<float>& s) {
  float p = 0;
  for (float x : s) p = std::max(p, std::fabs(x));
  return p;
}

TEST(Synth, TheSameNotesGiveTheSameSamplesAndTheSeedOnlyChangesTheNoise) {
  const std::vector<Note> notes{{.length = 0.2, .hz = 600, .hzEnd = 900, .overtone = 0.3f},
                                {.at = 0.05, .length = 0.1, .hz = 1, .wave = Wave::Noise, .tone = 2000}};
  AudioClip a = Synthesize(notes, 3), b = Synthesize(notes, 3), other = Synthesize(notes, 4);
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NE(a.samples, other.samples);
  const std::vector<Note> tonal{notes[0]};
  EXPECT_EQ(Synthesize(tonal, 3).samples, Synthesize(tonal, 4).samples);
}

TEST(Synth, PitchPlacementAndEnvelope) {
  // A plain 440 Hz sine, 0.1 s into the clip.
  AudioClip c = Synthesize({{.at = 0.1, .length = 0.5, .hz = 440, .gain = 0.5f, .decay = 10}}, 1, 8000);
  ASSERT_EQ(c.sampleRate, 8000);
  EXPECT_NEAR(c.seconds(), 0.6, 0.001);
  EXPECT_EQ(Peak({c.samples.begin(), c.samples.begin() + 800}), 0.0f);  // silent before its start
  EXPECT_NEAR(Crossings(c.samples, 800, 4800), 220, 2);                   // 440 Hz for 0.5 s
  EXPECT_LE(Peak(c.samples), 0.5f);
  EXPECT_GT(Peak(c.samples), 0.4f);
  // Faded out over its last milliseconds: no click at the end.
  EXPECT_LT(Peak({c.samples.begin() + 4796, c.samples.begin() + 4800}), 0.05f);

  // An exponential glide two octaves up: 21.5 cycles in its first tenth, 74.7 in its last.
  AudioClip g = Synthesize({{.length = 1.0, .hz = 200, .hzEnd = 800, .decay = 10}}, 1, 8000);
  EXPECT_NEAR(Crossings(g.samples, 0, 800), 21.5, 1);
  EXPECT_NEAR(Crossings(g.samples, 7200, 8000), 74.7, 1);
}

TEST(Mixer, PlaysVoicesAtTheirGainAndRateAndFreesThemAtTheEnd) {
  AudioClip clip;
  clip.samples = {0.1f, 0.2f, 0.3f, 0.4f};
  AudioMixer m(44100);
  float out[8];

  m.Start(clip, 0.5f, 1);
  m.Mix(out, 8);
  EXPECT_FLOAT_EQ(out[0], 0.05f);
  EXPECT_FLOAT_EQ(out[3], 0.2f);
  EXPECT_FLOAT_EQ(out[4], 0.0f);
  EXPECT_EQ(m.playing(), 0);

  // Twice the pitch: every other sample, done in half the frames; two voices add up.
  m.Start(clip, 1, 2);
  m.Start(clip, 1, 1);
  m.Mix(out, 2);
  EXPECT_FLOAT_EQ(out[0], 0.2f);
  EXPECT_FLOAT_EQ(out[1], 0.5f);
  EXPECT_EQ(m.playing(), 1);
  m.Mix(out, 2);
  EXPECT_FLOAT_EQ(out[0], 0.3f);
  EXPECT_EQ(m.playing(), 0);

  // A clip at half the output rate is stretched, not sped up: interpolated in between.
  AudioClip half = clip;
  half.sampleRate = 22050;
  AudioMixer h(44100);
  h.Start(half, 1, 1);
  h.Mix(out, 3);
  EXPECT_FLOAT_EQ(out[1], 0.15f);
  EXPECT_FLOAT_EQ(out[2], 0.2f);
}

TEST(Mixer, StealsTheOldestVoiceStopsOnDemandAndNeverLeavesFullScale) {
  AudioClip loud;
  loud.samples.assign(100, 0.5f);
  AudioClip marker;
  marker.samples.assign(100, 0.01f);
  AudioMixer m;
  m.Start(marker, 1, 1);  // the oldest
  for (int i = 1; i < AudioMixer::kVoices; ++i) m.Start(loud, 0.0001f, 1);
  m.Start(loud, 0.0001f, 1);  // one too many: the marker gives way
  EXPECT_EQ(m.playing(), AudioMixer::kVoices);
  float out[4];
  m.Mix(out, 4);
  EXPECT_NEAR(out[0], AudioMixer::kVoices * 0.5f * 0.0001f, 1e-6f);

  m.StopAll();
  EXPECT_EQ(m.playing(), 0);
  m.Mix(out, 4);
  EXPECT_EQ(out[0], 0.0f);

  // Small sums pass unchanged; a sum past full scale is bent to just below it.
  for (int i = 0; i < 6; ++i) m.Start(loud, 1, 1);
  m.Mix(out, 1);
  EXPECT_GT(out[0], 0.9f);
  EXPECT_LE(out[0], 1.0f);
  m.StopAll();
  m.Start(loud, 1, 1);
  m.Mix(out, 1);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  // Nothing to play: bad arguments start no voice.
  m.StopAll();
  m.Start(AudioClip{}, 1, 1);
  m.Start(loud, 1, 0);
  m.Start(loud, 0, 1);
  EXPECT_EQ(m.playing(), 0);
}

TEST(SilentAudio, IsTheEnginesDefaultAndNeverRendersAClip) {
  Engine engine;
  Audio& audio = engine.audio();
  EXPECT_FALSE(audio.enabled());
  bool rendered = false;
  audio.Register("x", [&] {
    rendered = true;
    return AudioClip{};
  });
  audio.Play("x", 1, 1);
  EXPECT_FALSE(rendered);
  EXPECT_FALSE(audio.Has("x"));

  engine.SetAudio(nullptr);
  EXPECT_FALSE(engine.audio().enabled());
}

}  // namespace
}  // namespace bq
