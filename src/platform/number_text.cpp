#include "platform/number_text.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace bq {

namespace {

// The decimal digits of |value| rounded to a whole number, half away from zero, without leading
// zeros ("0" for zero).
std::string WholeDigits(double magnitude) {
  // Any 15-digit decimal survives a trip through a double, so printing 15 digits drops only the
  // noise below them; rounding to a whole number then happens on these digits.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.14e", magnitude);
  // buf is "d.ddddddddddddddde[+-]XX".
  std::string digits;
  digits.push_back(buf[0]);
  digits.append(buf + 2, 14);
  const int exponent = std::atoi(buf + 17);
  const int wholeCount = exponent + 1;  // digits before the decimal point

  if (wholeCount <= 0) return wholeCount == 0 && digits[0] >= '5' ? "1" : "0";

  std::string whole = wholeCount <= 15 ? digits.substr(0, size_t(wholeCount)) : digits;
  if (wholeCount > 15) whole.append(size_t(wholeCount - 15), '0');
  if (wholeCount < 15 && digits[size_t(wholeCount)] >= '5') {
    size_t i = whole.size();
    while (i > 0 && whole[i - 1] == '9') whole[--i] = '0';
    if (i == 0) whole.insert(whole.begin(), '1');
    else ++whole[i - 1];
  }
  return whole;
}

std::string Substitute(std::string_view composite, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(composite.size());
  size_t i = 0;
  while (i < composite.size()) {
    if (composite[i] == '{' && i + 2 < composite.size() && composite[i + 2] == '}') {
      const char d = composite[i + 1];
      if (d >= '0' && size_t(d - '0') < args.size()) {
        out.append(args.begin()[d - '0']);
        i += 3;
        continue;
      }
    }
    out.push_back(composite[i++]);
  }
  return out;
}

}  // namespace

std::string FormatNumber(double value, std::string_view format) {
  size_t minDigits = 0;
  for (char c : format) {
    assert(c == '0' && "number formats are made of '0' digits only");
    if (c == '0') ++minDigits;
  }
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

  std::string digits = WholeDigits(std::fabs(value));
  const bool negative = std::signbit(value) && digits != "0";
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

std::string FormatText(std::string_view composite, std::string_view arg0) {
  return Substitute(composite, {arg0});
}

std::string FormatText(std::string_view composite, std::string_view arg0, std::string_view arg1) {
  return Substitute(composite, {arg0, arg1});
}

}  // namespace bq
