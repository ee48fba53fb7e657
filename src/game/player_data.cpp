/*
 * Turns the player's record into one JSON object and back. Both directions walk the same field
 * table with a different visitor: writing passes a lambda that stores each value, reading passes a
 * MemberReader that checks type and range. Reading fills a separate record and hands it over only
 * when no member broke it.
 */
#include "game/player_data.h"

#include "game/record_file.h"
#include "platform/json.h"

namespace bq {

namespace {
constexpr Range kWhole{0, Limits::kInt};
constexpr Range kAny{};

// One table drives both directions, so the order and the key spellings of the
// file cannot drift apart; each member's range stands beside its name.
template <class D, class F>
void ForEachField(D& d, F&& f) {
  f("level", d.level, kWhole);  // up to the last level number, GameManager::kLastLevel
  f("coins", d.coins, Range{0, Limits::kCoins});
  f("tutorial", d.tutorial, kAny);
  f("powerLevel", d.powerLevel, kWhole);
  f("healthLevel", d.healthLevel, kWhole);
  f("offlineLevel", d.offlineLevel, kWhole);
  f("giftUnlockedPercent", d.giftUnlockedPercent, Range{0, 100});
  f("gdprConfirmed", d.gdprConfirmed, kAny);
  f("analyticsOn", d.analyticsOn, kAny);
  f("advertisingOn", d.advertisingOn, kAny);
  f("consentApplied", d.consentApplied, kAny);
  f("removeAds", d.removeAds, kAny);
  f("playerConsent", d.playerConsent, kAny);
  f("watchInter", d.watchInter, kWhole);
  f("watchReward", d.watchReward, kWhole);
  f("clickInter", d.clickInter, kWhole);
  f("clickReward", d.clickReward, kWhole);
  f("charactertId", d.charactertId, kWhole);
  f("colorIndex", d.colorIndex, kWhole);
  f("weaponId", d.weaponId, Range{-1, Limits::kInt});  // -1: none
  f("unlockedWeapons", d.unlockedWeapons, kWhole);
  f("unlockedCharacters", d.unlockedCharacters, kWhole);
}
}  // namespace

std::string ToJson(const PlayerData& data) {
  Json j = Json::object();
  // Ranges are not checked on the way out, so a value beyond its range is noticed at the next
  // read.
  ForEachField(data, [&](const char* key, const auto& value, Range) { j[key] = value; });
  return j.dump();
}

bool FromJson(const std::string& text, PlayerData& out, std::string& error, std::vector<std::string>* outOfRange) {
  out = PlayerData{};
  Json j;
  if (!ParseJsonObject(text, j, error, "save file")) return false;
  PlayerData read;
  // Missing members are allowed. For a level of -1, a caller that gave a list gets level 0 and the
  // other members as read; one that gave none gets false.
  MemberReader reader(j, false, outOfRange ? MemberReader::OutOfRange::TakesDefault : MemberReader::OutOfRange::Breaks);
  ForEachField(read, reader);
  if (!reader.error.empty()) {
    error = reader.error;
    return false;
  }
  // Replaces what the list held, and only on success.
  if (outOfRange) *outOfRange = std::move(reader.outOfRange);
  out = std::move(read);
  return true;
}

}  // namespace bq
