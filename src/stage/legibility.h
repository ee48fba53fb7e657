#pragma once
// The colours text is drawn in and on, in one place, so that the scene, the
// painter and the tests agree: the interface's own colours, and the rule that
// tints an unfilled bead's disc toward its group and picks its number's
// colour. Contrast is the ratio of relative luminances, (L1 + 0.05) /
// (L2 + 0.05), 1 to 21; 4.5 is the least a number or label may have.
#include <vector>

#include "platform/math.h"

namespace bq::Legibility {

inline constexpr float kMinContrast = 4.5f;

// The interface.
inline const Color kText = Color::FromBytes(255, 255, 255);
inline const Color kDarkText = Color::FromBytes(30, 34, 48);
// The plate under the header and footer texts (over whatever the scene shows).
inline const Color kPlate = Color::FromBytes(30, 36, 54, 228);
// The plate of a box's number and fill, inside its coloured ring.
inline const Color kBoxPlate = Color::FromBytes(250, 250, 246);
inline const Color kNextButton = Color::FromBytes(30, 130, 60);
inline const Color kRetryButton = Color::FromBytes(190, 70, 40);
inline const Color kSaveButton = Color::FromBytes(40, 90, 170);
// The picture's mat: what an unfilled bead's disc is drawn over.
inline const Color kMat = Color::FromBytes(214, 222, 232);

// The picture's board, chosen against its palette: the mat as it is while
// every group's bead, filled and unfilled (its tinted disc), differs from it by
// kBoardDifference or more (CIE76 with lightness counted twice); else, of a
// few boards from pale to dark, the one from which the nearest of them differs
// most. A white or a pale grey group gets a darker board; other pictures keep
// the pale mat.
inline constexpr float kBoardDifference = 20;
Color BoardColour(const std::vector<Color>& palette);
// CIE76 difference of two opaque colours.
float Difference(Color a, Color b);
// The board the current engine's picture lies on (kMat until a picture sets another).
Color Board();
void SetBoard(Color board);

float Luminance(Color c);
float Contrast(Color a, Color b);
// `top` drawn over an opaque `bottom`, with top's alpha.
Color Over(Color top, Color bottom);

struct BeadLabel {
  Color disc;  // as drawn, with the game's alpha
  Color text;  // opaque
};
// An unfilled bead's label: the disc the game set (its alpha is the
// highlight) tinted toward the group's colour, lightened where it must be so
// that the darker or the lighter number colour reads on it over the mat.
BeadLabel BeadLabelColours(Color group, Color disc, Color under = kMat);
// The lit disc of an unfilled bead (the game's own, fully opaque).
inline const Color kLitDisc = Color::FromBytes(191, 191, 191, 255);

}  // namespace bq::Legibility
