#pragma once
// The looks a player buys with the coins earned by play (never with money):
// the character's colour and the character itself, the beads' style and the
// board's theme. Each kind has a free first look that every player owns.
//
// Where the choice is kept: the save's members as their names say
// (`colorIndex`: the character's colour, `charactertId`: the character,
// `unlockedCharacters`: the characters bought), so that older saves read
// unchanged; everything the save has no member for (colours bought, the
// beads' style and the theme, and which of those are owned) in settings.json.
//
// Coins are spent only by Buy, which the shop calls for a tap on a price: the
// new total is saved at once, and a purchase whose records cannot be written
// is undone, coins and all.
#include <string>
#include <vector>

#include "platform/math.h"

namespace bq {

enum class LookKind { COLOUR = 0, CHARACTER = 1, BEADS = 2, THEME = 3 };

struct Look {
  LookKind kind;
  int id;        // the value kept for it (colorIndex, charactertId, beadStyle, theme)
  const char* name;
  int price;     // coins; 0 for the free first look of each kind
};

// A board theme: the ground around the picture and the sky over it. The mat
// under the beads keeps its colour, which the bead labels are chosen against.
struct Theme {
  Color ground;
  Color sky;
};

namespace Looks {
// Every look, kind by kind, cheapest first within a kind.
const std::vector<Look>& All();
const Look* Find(LookKind kind, int id);
int KindCount(LookKind kind);
// The shop's heading of a kind ("COLOUR").
const char* KindTitle(LookKind kind);

// What each id shows; an id out of range shows the kind's first look.
Color CharacterColour(int colorIndex);
// The mesh the character's body is drawn from ("character", "character.cat", ...).
std::string CharacterMesh(int charactertId);
// The mesh of a bead ("bead", "bead.hex", "bead.square", "bead.stitched").
std::string BeadMesh(int beadStyle);
Theme BoardTheme(int theme);

// The current engine's records: what the player owns, and what is chosen.
bool Owned(LookKind kind, int id);
int Chosen(LookKind kind);

enum class Result { CHOSEN, BOUGHT, TOO_DEAR, NOT_KEPT, UNKNOWN };
// A tap on a look's price: an owned look is chosen; one not yet owned is
// bought when the coins reach its price (the total and the ownership written
// at once) and chosen. `message` is one line for the shop to show; the shop
// refreshes the coin counter.
Result Buy(LookKind kind, int id, std::string& message);
}  // namespace Looks

}  // namespace bq
