#include "picture/group_shape.h"

namespace bq::GroupShape {

namespace {
// U+25CF U+25B2 U+25A0 U+25C6 U+2605 U+271A U+2665 U+2663: each drawn from
// the interface font, whose atlas holds these beyond Latin-1.
constexpr std::string_view kGlyphs[kCount] = {"\u25CF", "\u25B2", "\u25A0", "\u25C6",
                                              "\u2605", "\u271A", "\u2665", "\u2663"};
}  // namespace

std::string_view Glyph(int id) { return id < 1 ? std::string_view{} : kGlyphs[(id - 1) % kCount]; }

}  // namespace bq::GroupShape
