/*
 * Turns game events into clips with fixed gains, all through one local helper that drops the sound
 * when there is no engine, audio is disabled or the player has muted. No state is kept, so a mute
 * applies from the next sound on.
 */
#include "game/game_sound.h"

#include <algorithm>
#include <cmath>

#include "game/settings.h"
#include "picture/beed.h"
#include "picture/group.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace bq::GameSound {

namespace {
void Play(std::string_view clip, float gain, float pitch = 1) {
  if (!Engine::exists()) return;
  Audio& audio = Engine::current().audio();
  if (!audio.enabled() || GameSettings::Current().muted) return;
  audio.Play(clip, gain, pitch);
}
}  // namespace

// Gains are set against each other: frequent sounds (landings, coins) sit
// under the occasional ones, and none is loud.
void PickUp(int stacked) { Play(kPickUp, 0.45f, 1.0f + 0.04f * static_cast<float>(std::clamp(stacked, 0, 20))); }
void Throw() { Play(kThrow, 0.2f); }
void Coin() { Play(kCoin, 0.25f); }
void LevelComplete() { Play(kLevelComplete, 0.7f); }
void Tap() { Play(kTap, 0.5f); }

void Landed(const Beed& bead) {
  const Transform* parent = bead.transform().parent();
  const Group* group = parent ? parent->gameObject().GetComponent<Group>() : nullptr;
  // The note follows the bead's sibling position, not the order of landing; without a group, 0 of
  // 1 gives the plain pitch.
  const int k = group ? bead.transform().GetSiblingIndex() : 0;
  const int n = group ? group->totalBeeds() : 1;
  Play(kLand, 0.25f, LandPitch(k, n));
}

float LandPitch(int k, int n) {
  // Also keeps the division below from a zero divisor.
  if (n <= 1) return 1;
  // Clamping holds the pitch within 1 to 2: k = 2 of n = 5 gives t = 0.5, pitch about 1.41.
  const float t = static_cast<float>(std::clamp(k, 0, n - 1)) / static_cast<float>(n - 1);
  return std::exp2(t);
}

}  // namespace bq::GameSound
