#include "game/looks.h"

#include <algorithm>

#include "game/game_manager.h"
#include "game/settings.h"

namespace bq {

namespace {

// Prices follow the coins of play, one per bead: the rotation's levels 1 to 3 give about 200,
// levels 4 to 6 about 400, 7 to 9 about 600 and 10 to 12 about 800, so the cheapest look is
// bought after three levels and each block of three buys about one more, while the player chooses
// which.
const std::vector<Look> kLooks = {
    {LookKind::COLOUR, 0, "ORANGE", 0},      {LookKind::COLOUR, 1, "BERRY", 150},
    {LookKind::COLOUR, 2, "TEAL", 200},      {LookKind::COLOUR, 3, "SUNNY", 250},
    {LookKind::COLOUR, 4, "VIOLET", 300},    {LookKind::COLOUR, 5, "MINT", 350},
    {LookKind::CHARACTER, 0, "HATTER", 0},   {LookKind::CHARACTER, 1, "CAT", 600},
    {LookKind::CHARACTER, 2, "BEAR", 700},   {LookKind::CHARACTER, 3, "ROBOT", 900},
    {LookKind::BEADS, 0, "ROUND", 0},        {LookKind::BEADS, 1, "HEXAGONAL", 400},
    {LookKind::BEADS, 2, "SQUARE", 450},     {LookKind::BEADS, 3, "STITCHED", 500},
    {LookKind::THEME, 0, "MEADOW", 0},       {LookKind::THEME, 1, "BEACH", 500},
    {LookKind::THEME, 2, "ICE", 650},        {LookKind::THEME, 3, "NIGHT", 800},
};

const Color kColours[] = {Color::FromBytes(255, 140, 66), Color::FromBytes(214, 52, 110), Color::FromBytes(32, 160, 170),
                          Color::FromBytes(250, 200, 40),  Color::FromBytes(130, 80, 200), Color::FromBytes(96, 210, 150)};
const char* const kCharacterMeshes[] = {"character", "character.cat", "character.bear", "character.robot"};
const char* const kBeadMeshes[] = {"bead", "bead.hex", "bead.square", "bead.stitched"};
const Theme kThemes[] = {
    {Color::FromBytes(126, 196, 120), Color::FromBytes(164, 214, 236)},
    {Color::FromBytes(232, 206, 150), Color::FromBytes(140, 206, 240)},
    {Color::FromBytes(150, 196, 228), Color::FromBytes(200, 224, 244)},
    {Color::FromBytes(44, 58, 96), Color::FromBytes(22, 28, 52)},
};

template <class T, size_t N>
const T& Pick(const T (&table)[N], int id) {
  return table[id >= 0 && static_cast<size_t>(id) < N ? static_cast<size_t>(id) : 0];
}

bool Has(const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// The list that keeps which looks of a kind are owned.
std::vector<int>& OwnedList(LookKind kind) {
  Settings& s = GameSettings::Current();
  switch (kind) {
    case LookKind::CHARACTER: return GameManager::PlayerData().unlockedCharacters;
    case LookKind::COLOUR: return s.ownedColours;
    case LookKind::BEADS: return s.ownedBeadStyles;
    case LookKind::THEME: break;
  }
  return s.ownedThemes;
}

int& ChosenField(LookKind kind) {
  Settings& s = GameSettings::Current();
  switch (kind) {
    case LookKind::CHARACTER: return GameManager::PlayerData().charactertId;
    case LookKind::COLOUR: return GameManager::PlayerData().colorIndex;
    case LookKind::BEADS: return s.beadStyle;
    case LookKind::THEME: break;
  }
  return s.theme;
}

// The record that keeps a kind's choice, written.
bool KeepChoice(LookKind kind) {
  return kind == LookKind::CHARACTER || kind == LookKind::COLOUR ? GameManager::Save() : GameSettings::Save();
}

}  // namespace

namespace Looks {

const std::vector<Look>& All() { return kLooks; }

const Look* Find(LookKind kind, int id) {
  for (const Look& l : kLooks)
    if (l.kind == kind && l.id == id) return &l;
  return nullptr;
}

int KindCount(LookKind kind) {
  return static_cast<int>(std::count_if(kLooks.begin(), kLooks.end(), [kind](const Look& l) { return l.kind == kind; }));
}

const char* KindTitle(LookKind kind) {
  switch (kind) {
    case LookKind::COLOUR: return "COLOUR";
    case LookKind::CHARACTER: return "CHARACTER";
    case LookKind::BEADS: return "BEADS";
    case LookKind::THEME: break;
  }
  return "BOARD";
}

Color CharacterColour(int colorIndex) { return Pick(kColours, colorIndex); }
std::string CharacterMesh(int charactertId) { return Pick(kCharacterMeshes, charactertId); }
std::string BeadMesh(int beadStyle) { return Pick(kBeadMeshes, beadStyle); }
Theme BoardTheme(int theme) { return Pick(kThemes, theme); }

bool Owned(LookKind kind, int id) {
  const Look* look = Find(kind, id);
  return look && (look->price == 0 || Has(OwnedList(kind), id));
}

int Chosen(LookKind kind) {
  const int id = ChosenField(kind);
  // A choice that names no look owned (an edited file) shows the free one.
  return Owned(kind, id) ? id : 0;
}

Result Buy(LookKind kind, int id, std::string& message) {
  const Look* look = Find(kind, id);
  if (!look) {
    message = "no such look";
    return Result::UNKNOWN;
  }
  int& chosen = ChosenField(kind);
  if (Owned(kind, id)) {
    chosen = id;
    KeepChoice(kind);  // a choice not written is shown and tried again; nothing was spent
    message = std::string(look->name) + " chosen";
    return Result::CHOSEN;
  }
  PlayerData& data = GameManager::PlayerData();
  const float price = static_cast<float>(look->price);
  if (data.coins < price) {
    const int missing = look->price - static_cast<int>(data.coins);
    message = "need " + std::to_string(missing) + (missing == 1 ? " more coin" : " more coins");
    return Result::TOO_DEAR;
  }
  const int before = chosen;
  std::vector<int>& owned = OwnedList(kind);
  data.coins -= price;
  owned.push_back(id);
  chosen = id;
  bool kept;
  if (kind == LookKind::CHARACTER) {
    kept = GameManager::Save();  // the coins and the character in one record
  } else {
    // The coins first: a stop between the two writes loses the player the look, never gives it free.
    kept = GameManager::Save() && GameSettings::Save();
  }
  if (!kept) {
    data.coins += price;
    owned.pop_back();
    chosen = before;
    // Written again as they were, so that the write tried again later keeps no purchase.
    GameManager::Save();
    if (kind != LookKind::CHARACTER) GameSettings::Save();
    message = "not bought: it could not be saved";
    return Result::NOT_KEPT;
  }
  message = std::string(look->name) + " bought";
  return Result::BOUGHT;
}

}  // namespace Looks

}  // namespace bq
