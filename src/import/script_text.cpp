#include "import/script_text.h"

#include <initializer_list>
#include <utility>

namespace bq {

namespace {
bool InRanges(int32_t cp, std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
  for (auto [from, to] : ranges)
    if (cp >= from && cp <= to) return true;
  return false;
}
}  // namespace

int32_t NextCodePoint(std::string_view text, size_t at, size_t& size) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size = 1;
  if (lead < 0x80) return lead;
  size_t n;
  int32_t cp, least;
  if ((lead & 0xe0) == 0xc0) n = 2, cp = lead & 0x1f, least = 0x80;
  else if ((lead & 0xf0) == 0xe0) n = 3, cp = lead & 0x0f, least = 0x800;
  else if ((lead & 0xf8) == 0xf0) n = 4, cp = lead & 0x07, least = 0x10000;
  else return -1;
  if (at + n > text.size()) return -1;
  for (size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return -1;
    cp = (cp << 6) | (byte(at + i) & 0x3f);
  }
  if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
  size = n;
  return cp;
}

bool IsCombiningMark(int32_t cp) {
  return InRanges(cp, {{0x0300, 0x036f}, {0x1ab0, 0x1aff}, {0x1dc0, 0x1dff}, {0xfe20, 0xfe2f}});
}

// By blocks: a few ranges of refusals stand in for the character database, which a name's
// letters do not need in full (a stray sign of a script's own kept in a name harms nothing).
bool IsScriptLetter(int32_t cp) {
  if (cp < 0xc0 || cp == 0xd7 || cp == 0xf7) return false;  // C1 controls, Latin-1 signs
  if (IsCombiningMark(cp)) return false;
  return !InRanges(cp, {
                           {0x037e, 0x037e},    // Greek question mark
                           {0x0387, 0x0387},    // Greek full stop
                           {0x055a, 0x055f},    // Armenian punctuation
                           {0x0589, 0x058a},
                           {0x05be, 0x05be}, {0x05c0, 0x05c0}, {0x05c3, 0x05c3}, {0x05c6, 0x05c6},
                           {0x05f3, 0x05f4},    // Hebrew punctuation
                           {0x0600, 0x061f},    // Arabic signs, marks and punctuation
                           {0x066a, 0x066d},
                           {0x06d4, 0x06d4}, {0x06dd, 0x06de}, {0x06e9, 0x06e9},
                           {0x0964, 0x0965},    // Devanagari stops
                           {0x0e3f, 0x0e3f},    // Thai currency
                           {0x0e4f, 0x0e4f}, {0x0e5a, 0x0e5b},
                           {0x10fb, 0x10fb},
                           {0x115f, 0x1160},    // Hangul fillers
                           {0x1360, 0x1368},    // Ethiopic punctuation
                           {0x1680, 0x1680},    // Ogham space
                           {0x16eb, 0x16ed},
                           {0x17b4, 0x17b5}, {0x17d4, 0x17db},
                           {0x1800, 0x180f},    // Mongolian punctuation and separators
                           {0x2000, 0x2bff},    // punctuation, signs, arrows, shapes, pictographs
                           {0x2e00, 0x2e7f},    // supplemental punctuation
                           {0x2ff0, 0x3004},    // ideographic description, space and stops
                           {0x3008, 0x3020}, {0x3030, 0x3030}, {0x303d, 0x303f},
                           {0x3164, 0x3164},    // Hangul filler
                           {0xd800, 0xf8ff},    // surrogates and private use
                           {0xfd3e, 0xfd3f}, {0xfdd0, 0xfdef}, {0xfdfc, 0xfdff},
                           {0xfe00, 0xfe6f},    // variation selectors, vertical and small forms
                           {0xfeff, 0xff0f},    // byte order mark, full-width signs
                           {0xff1a, 0xff20}, {0xff3b, 0xff40}, {0xff5b, 0xff65},
                           {0xffa0, 0xffa0}, {0xffe0, 0xffff},
                           {0x1d000, 0x1d24f},  // musical symbols
                           {0x1f000, 0x1fbff},  // pictographs, emoji
                           {0xe0000, 0x10ffff}, // tags, variation selectors, private use
                       }) &&
         (cp & 0xfffe) != 0xfffe;  // noncharacters
}

}  // namespace bq
