#include "stage/legibility.h"

#include <algorithm>
#include <cmath>

namespace bq::Legibility {

namespace {
// How far toward its group's colour a disc is tinted: enough to hint at the
// picture, little enough that the numbers stay the thing to read.
constexpr float kTint = 0.38f;
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

float Contrast(Color a, Color b) {
  float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Over(Color top, Color bottom) {
  float a = top.a;
  return {top.r * a + bottom.r * (1 - a), top.g * a + bottom.g * (1 - a), top.b * a + bottom.b * (1 - a), 1};
}

BeadLabel BeadLabelColours(Color group, Color disc, Color under) {
  Color tint{disc.r + (group.r - disc.r) * kTint, disc.g + (group.g - disc.g) * kTint,
             disc.b + (group.b - disc.b) * kTint, disc.a};
  const Color dark = kDarkText, light = kText;
  for (int i = 0; i < 12; ++i) {
    Color bg = Over(tint, under);
    float cd = Contrast(dark, bg), cl = Contrast(light, bg);
    if (cd >= kMinContrast || cl >= kMinContrast) return {tint, cd >= cl ? dark : light};
    tint = Mix(tint, Color{1, 1, 1, tint.a}, 0.2f);
  }
  return {tint, dark};
}

}  // namespace bq::Legibility
