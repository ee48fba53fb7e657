#pragma once
// Well-formed UTF-8, code point by code point: the names that arrive in links
// and backups are checked with this before anything keeps them.
#include <cstdint>
#include <string_view>

namespace bq {

// Calls accept(codePoint) for each code point of `s`; false when `s` is not
// well-formed UTF-8 (an overlong form, a surrogate, past U+10FFFF, cut short)
// or when accept says no.
template <class Accept>
bool EachCodePoint(std::string_view s, Accept&& accept) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    uint32_t cp = c;
    if (c < 0x80) extra = 0;
    else if (c >= 0xC2 && c <= 0xDF) extra = 1, cp = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2, cp = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3, cp = c & 0x07u;
    else return false;
    if (i + static_cast<size_t>(extra) >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    if (!accept(cp)) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

}  // namespace bq
