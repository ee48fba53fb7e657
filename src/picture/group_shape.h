#pragma once
// The colour-vision aid's shapes: each colour group also has a shape, chosen
// by its id, so box k, group k and the balls of box k share shape k and no two
// groups of a picture (at most kCount of them) share one. The shapes are
// glyphs of the interface font, told apart by outline rather than by fill.
#include <string_view>

namespace bq::GroupShape {

inline constexpr int kCount = 8;

// The shape of group `id` (1-based) as UTF-8: circle, triangle, square,
// diamond, star, cross, heart, club; ids past kCount start over, an id below
// 1 (unbound) has none ("").
std::string_view Glyph(int id);

}  // namespace bq::GroupShape
