// The sizing rules of the labels floating in the world: a box label grows as
// a whole to the legible minimum, within its cap; a bead's number is never
// wider than its bead and gives way to the disc alone where it would be too small.
#include <gtest/gtest.h>

#include "stage/label_layout.h"

namespace bq::testing {
namespace {

using namespace LabelLayout;

TEST(LabelLayout, ABoxLabelGrowsAsAWholeUpToItsCap) {
  const float H = 960, minText = MinTextPixels(H);  // 16 px at 960
  struct Case {
    float pixelsPerUnit, smallestText, scale;
  } cases[] = {
      {100, 0.4f, 100},                  // 40 px text: as in the world
      {30, 0.4f, minText / 0.4f},        // 12 px text: enlarged to the minimum
      {10, 0.4f, 10 * kMaxLabelBoost},   // 4 px text: as far as the cap
      {30, 0, 30},                       // no text: as in the world
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(LabelScale(c.pixelsPerUnit, c.smallestText, H), c.scale) << c.pixelsPerUnit;
  EXPECT_FLOAT_EQ(MinTextPixels(480), 10);  // never below 10 px on a small screen
}

TEST(LabelLayout, ABeadsNumberFitsItsBeadOrGivesWay) {
  const float H = 960, digit = kDigitWidth;
  struct Case {
    float pixelsPerUnit, fontSize, width, disc;
    float pixels;  // expected font size; 0: the disc alone
  } cases[] = {
      {100, 0.5f, digit, 1, 50},                        // room for the font's own size
      {20, 0.5f, digit, 1, MinTextPixels(H)},           // small: raised to the legible minimum, which fits
      {12, 0.5f, digit, 1, 12 * kBeadFill / digit},     // the minimum is wider than the bead: as wide as it fits
      {12, 0.5f, 2 * digit, 1, 0},                      // two digits do not fit legibly: the disc alone
      {5, 0.5f, digit, 1, 0},                           // far too small: the disc alone
  };
  for (const Case& c : cases) {
    const float px = BeadTextPixels(c.pixelsPerUnit, c.fontSize, c.width, c.disc, H);
    EXPECT_NEAR(px, c.pixels, 1e-3f) << c.pixelsPerUnit << " px per unit, " << c.width << " ems";
    EXPECT_LE(px * c.width, c.disc * c.pixelsPerUnit * kBeadFill + 1e-3f) << "wider than the bead";
  }
}

}  // namespace
}  // namespace bq::testing
