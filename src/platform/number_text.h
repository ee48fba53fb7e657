#pragma once
// Number and text formatting for the game's displays. Rounding is half away from zero, on the
// value taken to 15 significant digits first, so float noise such as 2.4999999999999996 reads
// as the 2.5 it stands for.
#include <string>
#include <string_view>

namespace bq {

// Formats value as a whole number per a format of '0' digits giving the minimum digit count:
// "0000" of 7 is "0007", of 12345 is "12345" (never truncated), "00" of -2.5 is "-03".
// A minus sign shows only when the rounded value isn't 0. NaN and infinities give "NaN",
// "Infinity" and "-Infinity".
std::string FormatNumber(double value, std::string_view format);

// Replaces every "{0}" in composite with arg0: ("LEVEL {0}", "3") is "LEVEL 3".
// Other placeholders are left as they are.
std::string FormatText(std::string_view composite, std::string_view arg0);
// Replaces every "{0}" with arg0 and "{1}" with arg1. Arguments are not scanned for placeholders.
std::string FormatText(std::string_view composite, std::string_view arg0, std::string_view arg1);

}  // namespace bq
