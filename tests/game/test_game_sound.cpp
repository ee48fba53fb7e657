// The game's sounds: which events ask for which clip, the landing's rising
// pitch, the clips the content renders, and silence when muted or headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/bot.h"
#include "content/sounds.h"
#include "game/game_sound.h"
#include "game/settings.h"
#include "picture/beed.h"
#include "support/play_scene.h"
#include "support/recording_audio.h"

namespace bq {
namespace {

Settings Switches(bool muted, bool shapes) {
  Settings s;
  s.muted = muted;
  s.shapes = shapes;
  return s;
}

using testing::PlaySceneTest;
using testing::RecordingAudio;
namespace GS = GameSound;

TEST(LandPitch, RisesWithEveryBeadOfAGroupFromTheNoteToItsOctave) {
  for (int n : {2, 3, 7, 42, 300}) {
    SCOPED_TRACE(n);
    EXPECT_FLOAT_EQ(GS::LandPitch(0, n), 1.0f);
    EXPECT_FLOAT_EQ(GS::LandPitch(n - 1, n), 2.0f);
    for (int k = 1; k < n; ++k) EXPECT_GT(GS::LandPitch(k, n), GS::LandPitch(k - 1, n)) << k;
  }
  EXPECT_FLOAT_EQ(GS::LandPitch(0, 1), 1.0f);  // a group of one bead
  EXPECT_FLOAT_EQ(GS::LandPitch(-3, 10), 1.0f);
  EXPECT_FLOAT_EQ(GS::LandPitch(12, 10), 2.0f);
}

float Peak(const std::vector<float>& s, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

TEST(GameClips, EverySoundIsRenderedSoftShortAndTheSameEachTime) {
  RecordingAudio a, b;
  RegisterSounds(a);
  RegisterSounds(b);
  ASSERT_EQ(a.clips.size(), 6u);
  for (std::string_view name : {GS::kPickUp, GS::kThrow, GS::kLand, GS::kCoin, GS::kLevelComplete, GS::kTap}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(a.Has(name));
    const AudioClip& c = a.clips.find(name)->second;
    EXPECT_EQ(c.samples, b.clips.find(name)->second.samples);
    EXPECT_EQ(c.sampleRate, 44100);
    EXPECT_GT(c.seconds(), 0.03);
    EXPECT_LE(c.seconds(), name == GS::kLevelComplete ? 1.6 : 0.3);
    const size_t n = c.samples.size(), ms = 44;
    EXPECT_GT(Peak(c.samples, 0, n), 0.05f);
    EXPECT_LE(Peak(c.samples, 0, n), 0.7f);
    EXPECT_TRUE(std::all_of(c.samples.begin(), c.samples.end(), [](float x) { return std::isfinite(x); }));
    // Soft edges: no click where the clip starts or ends.
    EXPECT_LT(std::fabs(c.samples.front()), 1e-3f);
    EXPECT_LT(Peak(c.samples, n - ms / 4, n), 0.01f);
  }
}

class GameSounds : public PlaySceneTest {
 protected:
  RecordingAudio* audio = nullptr;
  Bot bot;

  void LoadWithAudio(bool on = true) {
    Load(-1, [&] {
      auto a = std::make_unique<RecordingAudio>();
      a->on = on;
      audio = a.get();
      engine->SetAudio(std::move(a));
      RegisterSounds(engine->audio());
    });
  }
  void Frame() {
    bot.Tick();
    engine->Frame(1.0 / 60);
  }
  template <class P>
  bool PlayUntil(P done, int frames = 60 * 300) {
    for (int i = 0; i < frames && !done(); ++i) Frame();
    return done();
  }
};

TEST_F(GameSounds, ThePlayedLevelAsksForEachSoundAtItsEvent) {
  LoadWithAudio();
  EXPECT_EQ(audio->recipesRun, 6);
  const int beads = static_cast<int>(level().totalBeeds());
  const int scene = engine->activeSceneId();
  ASSERT_TRUE(PlayUntil([&] { return bot.readyForNext(); })) << "level 1 not finished";

  // The tap that starts the level is the first sound.
  ASSERT_FALSE(audio->played.empty());
  EXPECT_EQ(audio->played.front().name, GS::kTap);

  // One throw and one landing per bead; each landing half a second of tweens after its throw.
  auto throws = audio->Of(GS::kThrow), lands = audio->Of(GS::kLand);
  ASSERT_EQ(static_cast<int>(throws.size()), beads);
  ASSERT_EQ(static_cast<int>(lands.size()), beads);
  for (size_t i = 0; i < lands.size(); ++i) {
    const int64_t flight = lands[i].frame - throws[i].frame;
    EXPECT_GE(flight, 25) << i;
    EXPECT_LE(flight, 35) << i;
  }
  // The landings' pitches are those of every bead of every group, each rising through its group.
  std::vector<float> expected, got;
  for (int g = 1; GameManager::GetGroup(g); ++g)
    for (int k = 0, n = group(g).totalBeeds(); k < n; ++k) expected.push_back(GS::LandPitch(k, n));
  for (auto& l : lands) got.push_back(l.pitch);
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);

  // Every ball that jumps onto the stack pops, higher as the stack grows; every counted coin rings.
  auto pickups = audio->Of(GS::kPickUp);
  EXPECT_GE(static_cast<int>(pickups.size()), beads);
  for (size_t i = 1; i < pickups.size(); ++i)
    if (pickups[i].frame - pickups[i - 1].frame < 10) {
      EXPECT_GT(pickups[i].pitch, pickups[i - 1].pitch) << i;
    }
  EXPECT_EQ(static_cast<int>(audio->Of(GS::kCoin).size()), beads);

  // The fanfare once, after the last landing.
  auto done = audio->Of(GS::kLevelComplete);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_GE(done[0].frame, lands.back().frame);

  // NEXT taps.
  const size_t taps = audio->Of(GS::kTap).size();
  ASSERT_TRUE(PlayUntil([&] { return engine->activeSceneId() != scene; }, 30));
  EXPECT_EQ(audio->Of(GS::kTap).size(), taps + 1);
}

TEST_F(GameSounds, ALandingSoundsTheBeadsPlaceInItsGroup) {
  LoadWithAudio();
  Group& g = group(1);
  for (int k = 0; k < g.totalBeeds(); ++k) GS::Landed(*g.findBeedById(k));
  auto lands = audio->Of(GS::kLand);
  ASSERT_EQ(static_cast<int>(lands.size()), g.totalBeeds());
  for (int k = 0; k < g.totalBeeds(); ++k) EXPECT_FLOAT_EQ(lands[k].pitch, GS::LandPitch(k, g.totalBeeds()));
}

TEST_F(GameSounds, NothingIsAskedForWhenMutedOrWhenTheBackEndIsSilent) {
  for (bool muted : {true, false}) {
    SCOPED_TRACE(muted ? "muted" : "silent back end");
    bot = Bot{};
    ASSERT_TRUE(Files::EnsureDirectory(data.dir));
    ASSERT_TRUE(Files::WriteTextAtomic(data.dir + "/settings.json", ToJson(Switches(muted, false))));
    LoadWithAudio(/*on=*/muted);
    EXPECT_EQ(audio->recipesRun, muted ? 6 : 0);  // a silent back end renders nothing
    // Far enough for every kind of sound but the fanfare: taps, pick-ups, throws, landings, coins.
    ASSERT_TRUE(PlayUntil([&] { return GameManager::PlayerData().coins >= 10; }));
    EXPECT_TRUE(audio->played.empty()) << audio->played.front().name;
  }
}

}  // namespace
}  // namespace bq
