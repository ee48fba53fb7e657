#pragma once
// What a command wrote to a temporary file, from its start.
#include <cstdio>
#include <string>

namespace bq::testing {

inline std::string ReadAll(std::FILE* f) {
  std::string s;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

}  // namespace bq::testing
