/*
 * Splits a label's text over two lines by measuring candidates with TextWidth, then trims and pads
 * the result.
 */
#include "ui/text_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/ui.h"

namespace bq {

std::string TwoLines(const std::string& name, float width, float size) {
  if (TextWidth(name, size) <= width) return "";
  std::string first = name, second;
  float best = -1;
  // Tries each space in turn; best below 0 means no split yet. On a tie the earlier space stays,
  // since only a strictly shorter line replaces it.
  for (size_t at = name.find(' '); at != std::string::npos; at = name.find(' ', at + 1)) {
    const std::string a = name.substr(0, at), b = name.substr(at + 1);
    const float longer = std::max(TextWidth(a, size), TextWidth(b, size));
    if (best < 0 || longer < best) best = longer, first = a, second = b;
  }
  auto cut = [&](std::string& line) {
    if (TextWidth(line, size) <= width) return;
    while (!line.empty() && TextWidth(line + "...", size) > width) line.pop_back();
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += "...";
  };
  if (second.empty()) {
    // One word: as much as fits on the first line, the rest on the second.
    size_t n = first.size();
    while (n > 1 && TextWidth(first.substr(0, n), size) > width) --n;
    second = first.substr(n), first = first.substr(0, n);
  }
  cut(first), cut(second);
  std::string& shorter = TextWidth(first, size) < TextWidth(second, size) ? first : second;
  const float gap = std::fabs(TextWidth(first, size) - TextWidth(second, size)) * 0.5f;
  shorter.insert(0, static_cast<size_t>(gap / std::max(TextWidth(" ", size), 1e-3f)), ' ');
  return first + "\n" + second;
}
}  // namespace bq
