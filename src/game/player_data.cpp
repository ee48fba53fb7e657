/*
 * Converts the player's record to and from JSON text by walking one list of key and field pairs.
 * Writing stores each field under its key; reading looks each key up and hands the member to the
 * Read overload that fits the field's type. A read fills a local record, which replaces the
 * caller's only when no member failed, so a bad file cannot leave a half-filled record behind.
 */
#include "game/player_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/json.h"

namespace bq {

namespace {
// One table drives both directions, so the order and the key spellings of the
// file cannot drift apart.
template <class F>
void ForEachField(PlayerData& d, F&& f) {
  f("level", d.level);
  f("coins", d.coins);
  f("tutorial", d.tutorial);
  f("powerLevel", d.powerLevel);
  f("healthLevel", d.healthLevel);
  f("offlineLevel", d.offlineLevel);
  f("giftUnlockedPercent", d.giftUnlockedPercent);
  f("gdprConfirmed", d.gdprConfirmed);
  f("analyticsOn", d.analyticsOn);
  f("advertisingOn", d.advertisingOn);
  f("consentApplied", d.consentApplied);
  f("removeAds", d.removeAds);
  f("playerConsent", d.playerConsent);
  f("watchInter", d.watchInter);
  f("watchReward", d.watchReward);
  f("clickInter", d.clickInter);
  f("clickReward", d.clickReward);
  f("charactertId", d.charactertId);
  f("colorIndex", d.colorIndex);
  f("weaponId", d.weaponId);
  f("unlockedWeapons", d.unlockedWeapons);
  f("unlockedCharacters", d.unlockedCharacters);
}

// Takes only integers that fit in 32 bits; 3.0 is a floating-point number in JSON and is refused.
// On failure v keeps its value.
bool Read(const Json& j, int& v) {
  if (!j.is_number_integer()) return false;
  // Unsigned values are read as such: past INT64_MAX they would wrap into range.
  const int64_t x = j.is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(j.get<uint64_t>(), INT64_MAX))
                                           : j.get<int64_t>();
  if (x < INT32_MIN || x > INT32_MAX) return false;
  v = static_cast<int>(x);
  return true;
}
bool Read(const Json& j, float& v) {
  if (!j.is_number()) return false;
  // Past float's range the value would become infinite and be written back as null.
  const double x = j.get<double>();
  // Written as a negated test so that NaN, which fails every comparison, is refused too. 1e39 is
  // refused as too large.
  if (!(std::fabs(x) <= double{std::numeric_limits<float>::max()})) return false;
  v = static_cast<float>(x);
  return true;
}
bool Read(const Json& j, bool& v) {
  if (!j.is_boolean()) return false;
  v = j.get<bool>();
  return true;
}
// One bad element refuses the whole array, and the local vector keeps v untouched until all have
// passed.
bool Read(const Json& j, std::vector<int>& v) {
  if (!j.is_array()) return false;
  std::vector<int> out;
  for (auto& e : j) {
    int x;
    if (!Read(e, x)) return false;
    out.push_back(x);
  }
  v = std::move(out);
  return true;
}
}  // namespace

std::string ToJson(const PlayerData& data) {
  Json j = Json::object();
  // The cast is needed because the walk takes a mutable record for the reading direction; this
  // lambda only reads the values.
  ForEachField(const_cast<PlayerData&>(data), [&](const char* key, auto& value) { j[key] = value; });
  return j.dump();
}

bool FromJson(const std::string& text, PlayerData& out, std::string& error) {
  out = PlayerData{};
  Json j;
  if (!ParseJsonObject(text, j, error, "save file")) return false;
  PlayerData read;
  bool ok = true;
  ForEachField(read, [&](const char* key, auto& value) {
    // Once a member has failed the rest are skipped, so the error names the first bad one in list
    // order.
    if (!ok) return;
    auto it = j.find(key);
    // A missing key leaves the default in place, for example -1 for weaponId.
    if (it == j.end()) return;
    if (!Read(*it, value)) {
      ok = false;
      error = std::string("member \"") + key + "\" has the wrong type";
    }
  });
  if (!ok) return false;
  out = std::move(read);
  return true;
}

}  // namespace bq
