#pragma once
// The game's sound events: one call at the moment something happens, made by
// the behaviour that makes it happen. Each plays a clip of the installed
// audio back end (content/sounds.cpp renders them) unless the player muted
// the game; with the silent back end (headless) a call does nothing else.
#include <string_view>

namespace bq {

class Beed;

namespace GameSound {
// Clip names, shared by the events below and the content that renders them.
inline constexpr std::string_view kPickUp = "pickup";
inline constexpr std::string_view kThrow = "throw";
inline constexpr std::string_view kLand = "land";
inline constexpr std::string_view kCoin = "coin";
inline constexpr std::string_view kLevelComplete = "level-complete";
inline constexpr std::string_view kTap = "tap";

// A ball jumps onto the character's stack, which then holds `stacked` balls.
void PickUp(int stacked);
// A ball leaves the stack toward the picture.
void Throw();
// A ball lands on its bead and reveals it: the note rises through the group.
void Landed(const Beed& bead);
// A coin is counted into the total.
void Coin();
void LevelComplete();
// A button, or the tap that starts the level.
void Tap();

// The pitch of the landing on the k-th bead (from 0) of a group of n: an
// octave's climb from the first bead to the last, each one higher.
float LandPitch(int k, int n);
}  // namespace GameSound

}  // namespace bq
