/*
 * Decides which code points the interface can draw and lists those in a text that it can't. One
 * UTF-8 decoder serves both the building of the range table and the scan of a text, and the table
 * is built once, on first use.
 */
#include "app/ui_font.h"

#include <algorithm>

#include "picture/group_shape.h"

namespace bq::UiFont {

namespace {
// The code point of UTF-8 at text[i], advancing i; none for a byte that
// starts no valid sequence (skipped alone).
constexpr char32_t kInvalid = 0xFFFFFFFF;
char32_t Next(const std::string& text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i++);
  if (b < 0x80) return b;
  const int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
  // Only the lead byte has been consumed here, so a sequence cut short gives one invalid result
  // for each of its bytes.
  if (extra < 0 || i + static_cast<size_t>(extra) > text.size()) return kInvalid;
  // The shift keeps the lead byte's payload bits: for C3 A9 the mask is 0x1F, leaving 3, and the
  // loop makes 0xE9.
  char32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if ((byte(i + static_cast<size_t>(k)) & 0xC0) != 0x80) return kInvalid;
    cp = (cp << 6) | (byte(i + static_cast<size_t>(k)) & 0x3F);
  }
  i += static_cast<size_t>(extra);
  return cp;
}
}  // namespace

const std::vector<std::pair<char32_t, char32_t>>& Ranges() {
  static const std::vector<std::pair<char32_t, char32_t>> ranges = [] {
    std::vector<std::pair<char32_t, char32_t>> r{{0x20, 0x7E}, {0xA0, 0xFF}, {kReplacement, kReplacement}};
    for (int id = 1; id <= GroupShape::kCount; ++id) {
      std::string glyph(GroupShape::Glyph(id));
      size_t i = 0;
      const char32_t cp = Next(glyph, i);
      r.emplace_back(cp, cp);
    }
    // The shapes are appended after U+FFFD, so sorting restores the ascending order that Ranges()
    // promises.
    std::sort(r.begin(), r.end());
    return r;
  }();
  return ranges;
}

bool Covers(char32_t codepoint) {
  const auto& r = Ranges();
  return std::any_of(r.begin(), r.end(), [codepoint](auto range) {
    return codepoint >= range.first && codepoint <= range.second;
  });
}

std::u32string Missing(const std::string& text) {
  std::u32string missing;
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = Next(text, i);
    if (cp == U'\n') continue;  // a line break, not a glyph
    if (cp == kInvalid)
      missing += kReplacement;
    else if (!Covers(cp))
      missing += cp;
  }
  return missing;
}

}  // namespace bq::UiFont
