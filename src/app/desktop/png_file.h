#pragma once
// Screenshots as PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace bq {

// Writes width x height RGB pixels (rows top to bottom); false on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace bq
