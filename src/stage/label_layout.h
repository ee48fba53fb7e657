#pragma once
// How labels that float in the world (bead numbers, box labels) are sized on
// the screen, in one place, so that the renderer, its vertex shader and the
// layout checks agree. Sizes are in label units (a label's canvas units times
// its canvas's scale: world units) and screen pixels.
//
// A box label keeps its own layout at every size: the whole label takes one
// scale, enlarged (up to kMaxLabelBoost) until its smallest text reaches the
// legible minimum, so its number and its fill never run into each other.
// A bead's number is never wider than its disc: it is drawn at the legible
// minimum where it fits, smaller where the bead is small, and not at all
// below kMinBeadTextPixels, where the tinted disc alone tells the group.
#include <algorithm>
#include <string>

namespace bq::LabelLayout {

// The share of DejaVu Sans Bold's em that a digit is wide and tall (its ink).
inline constexpr float kDigitWidth = 0.70f;
inline constexpr float kDigitHeight = 0.73f;

// The rules are written once, in the words C++ and GLSL share (float
// functions and constants, `f` literals, min, max, clamp): C++ compiles them
// here, and kRulesSource is the same text for a shader, which defines
// LABEL_RULE and LABEL_CONSTANT as nothing and `const` (ShaderRules()).
#define LABEL_RULE inline
#define LABEL_CONSTANT inline constexpr
#define BQ_LABEL_RULES(...)   \
  __VA_ARGS__                 \
  inline constexpr const char* kRulesSource = #__VA_ARGS__;

// GLSL's names for the standard ones, for the rules below.
inline float min(float a, float b) { return std::min(a, b); }
inline float max(float a, float b) { return std::max(a, b); }
inline float clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }

BQ_LABEL_RULES(
    // A box label is enlarged at most this much over its size in the world:
    // more and neighbouring boxes' labels would meet.
    LABEL_CONSTANT float kMaxLabelBoost = 1.5f;
    // A bead's number fills at most this share of its disc's width.
    LABEL_CONSTANT float kBeadFill = 0.9f;
    // Below this font size (pixels; digits about 6.5 px tall) a bead shows its disc alone.
    LABEL_CONSTANT float kMinBeadTextPixels = 9.0f;

    // The legible minimum of world text, pixels, on a screen `screenHeight` high.
    LABEL_RULE float MinTextPixels(float screenHeight) { return max(10.0f, screenHeight * (16.0f / 960.0f)); }

    // Pixels per label unit of a box label whose smallest text is
    // `smallestText` label units high (0: none), where the world is `pixelsPerUnit`.
    LABEL_RULE float LabelScale(float pixelsPerUnit, float smallestText, float screenHeight) {
      if (smallestText <= 0.0f || pixelsPerUnit <= 0.0f) return pixelsPerUnit;
      float boost = MinTextPixels(screenHeight) / (smallestText * pixelsPerUnit);
      return pixelsPerUnit * clamp(boost, 1.0f, kMaxLabelBoost);
    }

    // A bead number's font size in pixels before the floor: the size it would
    // have, drawn or not. `fontSize` and `discSize` in label units, `textWidth`
    // the number's width in ems.
    LABEL_RULE float BeadTextSize(float pixelsPerUnit, float fontSize, float textWidth, float discSize,
                                  float screenHeight) {
      float wanted = max(fontSize * pixelsPerUnit, MinTextPixels(screenHeight));
      float fits = textWidth > 0.0f ? discSize * pixelsPerUnit * kBeadFill / textWidth : wanted;
      return min(wanted, fits);
    }

    // A bead number's font size in pixels: `fontSize` and `discSize` in label
    // units, `textWidth` the number's width in ems; 0 when it is not drawn.
    LABEL_RULE float BeadTextPixels(float pixelsPerUnit, float fontSize, float textWidth, float discSize,
                                    float screenHeight) {
      float px = BeadTextSize(pixelsPerUnit, fontSize, textWidth, discSize, screenHeight);
      return px >= kMinBeadTextPixels ? px : 0.0f;
    })

#undef BQ_LABEL_RULES
#undef LABEL_RULE
#undef LABEL_CONSTANT

// The least a digit of a bead's number may be (pixels) for the picture to read
// on a screen `screenHeight` high: the legible minimum's digits, and never
// more than 10 px.
inline float ReadableDigitPixels(float screenHeight) { return std::min(10.0f, MinTextPixels(screenHeight) * kDigitHeight); }

// The rules as shader source, to put before a shader's body.
inline const char* ShaderRules() {
  static const std::string source = std::string("#define LABEL_RULE\n#define LABEL_CONSTANT const\n") + kRulesSource + "\n";
  return source.c_str();
}

}  // namespace bq::LabelLayout
