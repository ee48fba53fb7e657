/*
 * Sizes floating labels in pixels from a screen-height minimum: box labels scale as a whole, bead
 * numbers are capped by their disc.
 */
#include "stage/label_layout.h"

#include <algorithm>

namespace bq::LabelLayout {

float MinTextPixels(float screenHeight) { return std::max(10.0f, screenHeight * (16.0f / 960.0f)); }

float ReadableDigitPixels(float screenHeight) { return std::min(10.0f, MinTextPixels(screenHeight) * kDigitHeight); }

float LabelScale(float pixelsPerUnit, float smallestText, float screenHeight) {
  if (smallestText <= 0 || pixelsPerUnit <= 0) return pixelsPerUnit;
  // On a 960-high screen, text 0.2 units high at 64 pixels per unit is 12.8 px against 16, so the
  // boost is 1.25.
  float boost = MinTextPixels(screenHeight) / (smallestText * pixelsPerUnit);
  return pixelsPerUnit * std::clamp(boost, 1.0f, kMaxLabelBoost);
}

float BeadTextSize(float pixelsPerUnit, float fontSize, float textWidth, float discSize, float screenHeight) {
  float wanted = std::max(fontSize * pixelsPerUnit, MinTextPixels(screenHeight));
  // A 14 px disc allows one digit 18 px but two only 9; zero width skips the division.
  float fits = textWidth > 0 ? discSize * pixelsPerUnit * kBeadFill / textWidth : wanted;
  return std::min(wanted, fits);
}

float BeadTextPixels(float pixelsPerUnit, float fontSize, float textWidth, float discSize, float screenHeight) {
  float px = BeadTextSize(pixelsPerUnit, fontSize, textWidth, discSize, screenHeight);
  return px >= kMinBeadTextPixels ? px : 0.0f;
}

}  // namespace bq::LabelLayout
