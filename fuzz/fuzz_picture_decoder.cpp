// Fuzzes the import's decoder path: any bytes into the picture decoder and,
// for a picture it decodes, the decoded pixels into the level maker. Aborts
// when a property fails: a refusal always says why and leaves nothing
// decoded, a decoded picture has all its pixels, a made level reads back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/picture_decoder.h"
#include "content/level_file.h"
#include "import/picture_import.h"
#include "fuzz_support.h"

namespace {

using bq::fuzz::Fail;

// Smaller than the game's limit, so that each input runs in milliseconds;
// the code that bounds the size is the same.
constexpr int64_t kFuzzMaxPixels = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bq;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DecodedPicture picture;
  std::string error;
  if (!DecodePicture(bytes, kFuzzMaxPixels, picture, error)) {
    if (error.empty()) Fail("refused without a reason");
    if (!picture.rgba.empty() || picture.width != 0 || picture.height != 0) Fail("refused but pixels were left");
    return 0;
  }
  if (picture.width <= 0 || picture.height <= 0 ||
      static_cast<int64_t>(picture.width) * picture.height > kFuzzMaxPixels)
    Fail("decoded a size out of bounds");
  if (picture.rgba.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
    Fail("decoded fewer or more bytes than the size says");
  PictureSettings settings;
  settings.width = 16;
  settings.name = "Fuzz";
  ImportedPicture made;
  if (!ImportPicture({picture.width, picture.height, picture.rgba.data()}, settings, made, error)) {
    if (error.empty()) Fail("the level maker refused without a reason");
    return 0;
  }
  LevelDefinition def;
  if (!ParseLevel(made.levelText, "Fuzz.txt", def, error)) Fail("a made level does not read back");
  if (static_cast<int>(def.beads.size()) != made.beads) Fail("the level's beads differ from the report");
  for (size_t i = 0; i < made.groups.size(); ++i) {
    const auto& a = made.groups[i];
    if (a.beads < kPictureMinGroupBeads) Fail("a group has too few beads for a box");
    for (size_t j = i + 1; j < made.groups.size(); ++j) {
      const auto& b = made.groups[j];
      if (ColourDifference(a.r, a.g, a.b, b.r, b.g, b.b) < kPictureMinColourDifference) Fail("two groups look alike");
    }
  }
  return 0;
}
