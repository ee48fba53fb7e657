#pragma once
// How large a picture's beads and their numbers stand: the spacing that fits a
// picture on its area of the ground, and the number label's parts under a bead.
// The level's template builds with these, and the stage forecasts with them how
// large the digits will be drawn.
#include <algorithm>

#include "stage/label_layout.h"

namespace bq::BeadScale {

// The picture fits this area of the ground (world units); small pictures get
// larger beads, up to this far apart, so their numbers read as well.
inline constexpr float kPictureWidth = 13.5f;
inline constexpr float kPictureDepth = 17.0f;
inline constexpr float kMaxSpacing = 1.4f;
// The bead number label's parts in its own units, and its scale under a bead.
inline constexpr float kLabelScale = 0.5236114f;
inline constexpr float kDiscSize = 1.7f;
inline constexpr float kNumberFont = 0.9f;

// The distance between neighbouring beads' centres (world units) of a picture
// `columns` x `rows` beads.
inline float Spacing(int columns, int rows) {
  return std::min({kMaxSpacing, kPictureWidth / static_cast<float>(std::max(columns, 1)),
                   kPictureDepth / static_cast<float>(std::max(rows, 1))});
}

// The height in pixels of a bead's one-digit number, as the renderer draws it,
// for beads `spacing` apart where the world is `pixelsPerUnit`, on a screen
// `screenHeight` high; 0 where the bead would show its disc alone.
inline float DigitPixels(float spacing, float pixelsPerUnit, float screenHeight) {
  const float units = kLabelScale * spacing;
  return LabelLayout::BeadTextPixels(pixelsPerUnit, kNumberFont * units, LabelLayout::kDigitWidth, kDiscSize * units,
                                     screenHeight) *
         LabelLayout::kDigitHeight;
}

}  // namespace bq::BeadScale
