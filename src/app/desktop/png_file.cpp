/*
 * Checks that the buffer exactly fits the picture, then hands it to stb_image_write as unpadded
 * rows.
 */
#include "app/desktop/png_file.h"

#include <stb_image_write.h>

namespace bq {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  // A 2 x 2 picture needs exactly 12 bytes.
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    return false;
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace bq
