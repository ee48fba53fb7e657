#pragma once
// How labels that float in the world (bead numbers, box labels) are sized on
// the screen, in one place, so that the renderer and the layout checks agree.
// Sizes are in label units (a label's canvas units times its canvas's scale:
// world units) and screen pixels.
//
// A box label keeps its own layout at every size: the whole label takes one
// scale, enlarged (up to kMaxLabelBoost) until its smallest text reaches the
// legible minimum, so its number and its fill never run into each other.
// A bead's number is never wider than its disc: it is drawn at the legible
// minimum where it fits, smaller where the bead is small, and not at all
// below kMinBeadTextPixels, where the tinted disc alone tells the group.
namespace bq::LabelLayout {

// The share of DejaVu Sans Bold's em that a digit is wide and tall (its ink).
inline constexpr float kDigitWidth = 0.70f;
inline constexpr float kDigitHeight = 0.73f;
// A box label is enlarged at most this much over its size in the world: more
// and neighbouring boxes' labels would meet.
inline constexpr float kMaxLabelBoost = 1.5f;
// A bead's number fills at most this share of its disc's width.
inline constexpr float kBeadFill = 0.9f;
// Below this font size (pixels; digits about 6.5 px tall) a bead shows its disc alone.
inline constexpr float kMinBeadTextPixels = 9.0f;

// The legible minimum of world text, pixels, on a screen `screenHeight` high.
float MinTextPixels(float screenHeight);
// The least a digit of a bead's number may be (pixels) for the picture to read
// on a screen `screenHeight` high: the legible minimum's digits, and never
// more than 10 px.
float ReadableDigitPixels(float screenHeight);
// Pixels per label unit of a box label whose smallest text is `smallestText`
// label units high (0: none), where the world is `pixelsPerUnit`.
float LabelScale(float pixelsPerUnit, float smallestText, float screenHeight);
// A bead number's font size in pixels: `fontSize` and `discSize` in label
// units, `textWidth` the number's width in ems; 0 when it is not drawn.
float BeadTextPixels(float pixelsPerUnit, float fontSize, float textWidth, float discSize, float screenHeight);
// The same before the floor: the size it would have, drawn or not.
float BeadTextSize(float pixelsPerUnit, float fontSize, float textWidth, float discSize, float screenHeight);

}  // namespace bq::LabelLayout
