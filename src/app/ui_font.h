#pragma once
// The interface's font: one file among the assets, cut down to the code
// points the game draws (scripts/make-font), so the page carries a few
// kilobytes of it rather than the whole typeface. Any other code point (a
// letter of a player's picture name from another script) is drawn as
// U+FFFD, the replacement character, which the font holds.
#include <string>
#include <utility>
#include <vector>

namespace bq::UiFont {

// The font file, relative to the assets folder.
inline constexpr const char* kFile = "Fonts/DejaVuSans-Bold.ttf";
// What a code point the font lacks is drawn as.
inline constexpr char32_t kReplacement = 0xFFFD;

// The code points the interface rasterises, as closed ranges in ascending
// order: printable Latin-1, the groups' shapes and the replacement character.
const std::vector<std::pair<char32_t, char32_t>>& Ranges();
bool Covers(char32_t codepoint);
// The code points of UTF-8 `text` that Covers() refuses, in order; a byte
// that starts no valid sequence gives one U+FFFD here.
std::u32string Missing(const std::string& text);

}  // namespace bq::UiFont
