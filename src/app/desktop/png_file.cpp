#include "app/desktop/png_file.h"

#include "app/picture_capture.h"
#include "platform/files.h"

namespace bq {

FileResult WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    return {false, "cannot write " + path + ": no frame was drawn"};
  const std::string png = EncodePng(rgb, width, height);
  if (png.empty()) return {false, "cannot write " + path + ": the frame could not be encoded as PNG"};
  // Replaced whole, as every file the game writes: never opened where it stands, so a pipe or a
  // device named as the screenshot cannot hold the program up.
  return Files::WriteTextAtomic(path, png);
}

}  // namespace bq
