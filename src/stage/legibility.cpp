#include "stage/legibility.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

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

namespace {
struct Lab {
  float L, a, b;
};
Lab LabOf(Color c) {
  const float r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
  const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f;
  const float y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
  const float z = (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f;
  auto f = [](float t) {
    constexpr float d = 6.0f / 29.0f;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0f / 29.0f;
  };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
// The boards to choose from, the mat first: from pale to dark, cool to warm.
const Color kBoards[] = {kMat, Color::FromBytes(112, 128, 156), Color::FromBytes(64, 76, 102),
                         Color::FromBytes(150, 120, 92), Color::FromBytes(42, 48, 62)};
struct BoardStore {
  Color board = kMat;
};
}  // namespace

float Difference(Color a, Color b) {
  const Lab p = LabOf(a), q = LabOf(b);
  return std::sqrt((p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

Color BoardColour(const std::vector<Color>& palette) {
  // How near the board comes to a bead, filled or waiting; lightness counts twice, since a
  // bead's shaded sides and the board through its hole differ in it most of all.
  auto apart = [](Color a, Color b) {
    const Lab p = LabOf(a), q = LabOf(b);
    return std::sqrt(4 * (p.L - q.L) * (p.L - q.L) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
  };
  auto nearest = [&](Color board) {
    float least = 1e9f;
    for (Color g : palette) {
      const Color opaque{g.r, g.g, g.b, 1};
      least = std::min({least, apart(opaque, board), apart(Over(BeadLabelColours(opaque, kLitDisc, board).disc, board), board)});
    }
    return least;
  };
  if (nearest(kMat) >= kBoardDifference) return kMat;
  Color best = kMat;
  float bestNearest = -1;
  for (Color b : kBoards)
    if (const float n = nearest(b); n > bestNearest + 1e-3f) best = b, bestNearest = n;
  return best;
}

Color Board() { return Engine::current().Store<BoardStore>().board; }
void SetBoard(Color board) { Engine::current().Store<BoardStore>().board = board; }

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
