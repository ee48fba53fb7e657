#pragma once
// The player's saved progress: one plain record, written as one compact JSON
// object whose members are the fields below, in this order, under these names.
#include <string>
#include <vector>

namespace bq {

struct PlayerData {
  int level = 0;  // counted from 0; shown plus one
  float coins = 0;
  bool tutorial = true;
  int powerLevel = 0;
  int healthLevel = 0;
  int offlineLevel = 0;
  float giftUnlockedPercent = 0;
  bool gdprConfirmed = false;
  bool analyticsOn = true;
  bool advertisingOn = true;
  bool consentApplied = false;
  bool removeAds = false;
  bool playerConsent = true;
  int watchInter = 0;
  int watchReward = 0;
  int clickInter = 0;
  int clickReward = 0;
  int charactertId = 0;
  int colorIndex = 0;
  int weaponId = -1;
  std::vector<int> unlockedWeapons;
  std::vector<int> unlockedCharacters;

  int Level() const { return level; }
  void SetLevel(int v) { level = v; }
  float Coins() const { return coins; }
  void SetCoins(float v) { coins = v; }
  bool Tutorial() const { return tutorial; }
  void SetTutorial(bool v) { tutorial = v; }
  int PowerLevel() const { return powerLevel; }
  void SetPowerLevel(int v) { powerLevel = v; }
  int HealthLevel() const { return healthLevel; }
  void SetHealthLevel(int v) { healthLevel = v; }
  int OfflineLevel() const { return offlineLevel; }
  void SetOfflineLevel(int v) { offlineLevel = v; }
  float GiftUnlockedPercent() const { return giftUnlockedPercent; }
  void SetGiftUnlockedPercent(float v) { giftUnlockedPercent = v; }
  bool GDPRConfirmed() const { return gdprConfirmed; }
  void SetGDPRConfirmed(bool v) { gdprConfirmed = v; }
  bool AnalyticsOn() const { return analyticsOn; }
  void SetAnalyticsOn(bool v) { analyticsOn = v; }
  bool AdvertisingOn() const { return advertisingOn; }
  void SetAdvertisingOn(bool v) { advertisingOn = v; }
  bool ConsentApplied() const { return consentApplied; }
  void SetConsentApplied(bool v) { consentApplied = v; }
  bool RemoveAds() const { return removeAds; }
  void SetRemoveAds(bool v) { removeAds = v; }
  bool PlayerConsent() const { return playerConsent; }
  void SetPlayerConsent(bool v) { playerConsent = v; }
  int WatchInter() const { return watchInter; }
  void SetWatchInter(int v) { watchInter = v; }
  int WatchReward() const { return watchReward; }
  void SetWatchReward(int v) { watchReward = v; }
  int ClickInter() const { return clickInter; }
  void SetClickInter(int v) { clickInter = v; }
  int ClickReward() const { return clickReward; }
  void SetClickReward(int v) { clickReward = v; }
  int CharactertId() const { return charactertId; }
  void SetCharactertId(int v) { charactertId = v; }
  int ColorIndex() const { return colorIndex; }
  void SetColorIndex(int v) { colorIndex = v; }
  int WeaponId() const { return weaponId; }
  void SetWeaponId(int v) { weaponId = v; }
  const std::vector<int>& UnlockedWeapons() const { return unlockedWeapons; }
  void SetUnlockedWeapons(std::vector<int> v) { unlockedWeapons = std::move(v); }
  const std::vector<int>& UnlockedCharacters() const { return unlockedCharacters; }
  void SetUnlockedCharacters(std::vector<int> v) { unlockedCharacters = std::move(v); }
};

// The compact JSON text of a record.
std::string ToJson(const PlayerData& data);

// Reads a record from JSON text. Members that are missing keep the values of
// a new record; members the record does not know are ignored. On text that
// is not exactly one JSON object (whitespace around it aside), a member named
// twice or of the wrong type, returns false with a reason in `error` and
// leaves `out` as a new record. A member out of its range breaks the record
// too, unless `outOfRange` is given: then it keeps its new-record value, the
// others are read, and each such member is named there.
bool FromJson(const std::string& text, PlayerData& out, std::string& error,
              std::vector<std::string>* outOfRange = nullptr);

}  // namespace bq
