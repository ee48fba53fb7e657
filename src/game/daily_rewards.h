#pragma once
// The picture of the day's streak pays: finishing the day's picture on the
// 3rd, 7th and 30th day in a row gives coins, and the 30th a character too.
// Given once, by the finish that makes the streak reach the day (the day's
// finish is counted once), and saved with the coins at once.
#include <cstdint>
#include <string>

namespace bq {

struct GalleryRecord;

struct StreakReward {
  int days;
  int coins;
  int character = -1;  // a charactertId given with it, or -1
};

// The reward of a streak of exactly this many days; none for other days.
const StreakReward* StreakRewardFor(int days);
// The first reward a streak of `days` has still to reach; none past the last.
const StreakReward* NextStreakReward(int days);
// Gives the reward of a streak that has just reached `days` (the day's picture just finished):
// adds the coins (and the character) to the save and writes it. What was given, for people
// ("+100 coins"), or empty when the day has no reward. The caller refreshes the coin counter.
std::string GiveStreakReward(int days);
// The card's line under the picture of the day: the streak, what it has earned today or what
// the next reward asks for.
std::string StreakLine(const GalleryRecord& record, int64_t today);

}  // namespace bq
