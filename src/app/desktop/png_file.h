#pragma once
// Screenshots as PNG files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace bq {

// Writes width x height RGB pixels (rows top to bottom) as a PNG file, replacing path whole
// (Files::WriteTextAtomic); the failure names the file and why.
FileResult WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace bq
