/*
 * Turns the length of a streak into a reward and into the words that announce it. Giving a reward
 * changes the record GameManager holds and saves it, while the card's line only reads. Both take
 * their amounts and wording from one table.
 */
#include "game/daily_rewards.h"

#include "game/gallery_record.h"
#include "game/game_manager.h"
#include "game/looks.h"

namespace bq {

namespace {
// Ascending by days: NextStreakReward takes the first entry past the streak, so after 7 days it
// finds the one for 30.
constexpr StreakReward kRewards[] = {{3, 100}, {7, 300}, {30, 300, 3}};

std::string Words(const StreakReward& r) {
  std::string w = "+";
  w += std::to_string(r.coins);
  w += " coins";
  if (r.character >= 0)
    if (const Look* look = Looks::Find(LookKind::CHARACTER, r.character)) {
      w += " + ";
      w += look->name;
    }
  return w;
}
}  // namespace

const StreakReward* StreakRewardFor(int days) {
  for (const StreakReward& r : kRewards)
    if (r.days == days) return &r;
  return nullptr;
}

const StreakReward* NextStreakReward(int days) {
  for (const StreakReward& r : kRewards)
    if (r.days > days) return &r;
  return nullptr;
}

std::string GiveStreakReward(int days) {
  const StreakReward* r = StreakRewardFor(days);
  if (!r) return "";
  PlayerData& data = GameManager::PlayerData();
  data.coins += static_cast<float>(r->coins);
  // A character owned already (bought before the streak reached it) leaves the coins alone.
  if (r->character >= 0 && !Looks::Owned(LookKind::CHARACTER, r->character)) data.unlockedCharacters.push_back(r->character);
  // A failed write is shown and tried again: the reward stays in the record held.
  GameManager::Save();
  return Words(*r);
}

std::string StreakLine(const GalleryRecord& record, int64_t today) {
  const int streak = record.Streak(today);
  // The reward is named only once today's picture is done: a streak of 3 that ended yesterday
  // reads "3 in a row, +300 coins at 7".
  if (record.dailyDays.count(today) > 0)
    if (const StreakReward* r = StreakRewardFor(streak)) return std::to_string(streak) + " days in a row: " + Words(*r);
  const StreakReward* next = NextStreakReward(streak);
  const std::string ahead = next ? Words(*next) + " at " + std::to_string(next->days) : "";
  if (streak == 0) return "start a streak: " + ahead;
  return std::to_string(streak) + " in a row" + (ahead.empty() ? "" : ", " + ahead);
}

}  // namespace bq
