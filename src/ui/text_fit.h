#pragma once
// Fitting a name into a label of the interface: on one line, or on two.
#include <string>

namespace bq {

// `name` on two lines of at most `width` at font size `size` (TextWidth's
// units), broken at the space that makes the longer line shortest, the
// shorter centred under it by spaces; a line still too long is cut short with
// "...". Empty when one line holds it.
std::string TwoLines(const std::string& name, float width, float size);

}  // namespace bq
