#pragma once
// Letters of any script in UTF-8 text, for names the player types that end up as file names and
// on screen. Without the whole character database: a code point counts as a letter unless it is
// in a block of punctuation, symbols, spaces, pictographs or controls, or is invisible or turns
// the direction of text (a name must read as it is stored).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bq {

// The code point of the UTF-8 sequence at text[at], its length in `size`; -1 (size 1) for a byte
// that starts no well-formed sequence (an overlong form, a surrogate, past U+10FFFF, cut short).
int32_t NextCodePoint(std::string_view text, size_t at, size_t& size);
// A letter or digit of a script beyond ASCII (false for every ASCII code point).
bool IsScriptLetter(int32_t cp);
// A mark that sits on the letter before it (an "e" and its accent typed apart).
bool IsCombiningMark(int32_t cp);

}  // namespace bq
