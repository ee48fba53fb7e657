#pragma once
// The desktop's decoder of pictures from outside: PNG through libpng, JPEG
// through libjpeg-turbo, nothing else. The format is told by the file's first
// bytes, never by its name; any other format is refused by name. The size is
// read and bounded before any pixel memory is taken; a JPEG stands as its Exif
// orientation says, as a phone's photos are shown. Every failure of
// either library comes back as a reason, never as an exit or a jump out of
// the caller. (The browser decodes with its own image decoder and hands the
// pixels to the same ImportPicture.)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bq {

struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // width * height * 4 bytes, rows top to bottom
};

// The formats accepted, as the refusals name them.
inline constexpr const char* kAcceptedPictureFormats = "PNG and JPEG";

// Decodes `bytes` into 8-bit RGBA. Refuses pictures of more than `maxPixels`
// pixels before decoding them. On failure returns false, leaves `out` empty
// and sets `error` to a reason that reads after "the picture ": "is a GIF
// picture; ...", "is too large (...)", "cannot be decoded: ...".
bool DecodePicture(std::string_view bytes, int64_t maxPixels, DecodedPicture& out, std::string& error);

}  // namespace bq
