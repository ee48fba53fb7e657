#pragma once
// The picture kept at a level's end, drawn by itself off screen (platform/capture.h's
// BeadSheet): the beads as shaded discs on their ground, the title and the line under it above
// them, at least the sheet's long side whatever the window's size.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace bq {

struct KeepsakeImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom
};

// Draws the sheet; the font is `fontFile` (TrueType; the texts are left out when it cannot be
// read). An empty image for a sheet with no beads.
KeepsakeImage DrawKeepsake(const BeadSheet& sheet, const std::string& fontFile);

// The font the interface draws with, where the front ends find it.
inline constexpr const char* kKeepsakeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

}  // namespace bq
