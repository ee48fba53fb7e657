#include "picture/group_shape.h"

namespace bq::GroupShape {

namespace {
struct Shape {
  std::string_view glyph;
  float scale;
};
// U+25CF U+25B2 U+25A0 U+25C6 U+2605 U+271A U+2665 U+2663 (the painter's
// font atlas holds exactly these beyond Latin-1).
constexpr Shape kShapes[kCount] = {
    {"\u25CF", 1.0f}, {"\u25B2", 1.0f}, {"\u25A0", 1.0f}, {"\u25C6", 1.0f},
    {"\u2605", 1.0f}, {"\u271A", 1.0f}, {"\u2665", 1.0f}, {"\u2663", 1.0f},
};
int Index(int id) { return (id - 1) % kCount; }
}  // namespace

std::string_view Glyph(int id) { return id < 1 ? std::string_view{} : kShapes[Index(id)].glyph; }

float Scale(int id) { return id < 1 ? 1.0f : kShapes[Index(id)].scale; }

}  // namespace bq::GroupShape
