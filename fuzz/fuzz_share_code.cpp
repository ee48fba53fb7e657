// Fuzzes the share link's reader: any text as a code. What it accepts is a
// picture the writer could share, spelled exactly as the writer spells it, and
// its level text reads back through the level file reader. Aborts when a
// property fails.
#include <cstdint>
#include <string>

#include "content/level_file.h"
#include "content/shared_level.h"
#include "import/share_code.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bq;
  using bq::fuzz::Fail;
  const std::string code(reinterpret_cast<const char*>(data), size);
  SharedPicture picture;
  picture.name = "kept";
  std::string error;
  if (!DecodeShareCode(code, picture, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) Fail("a refusal without its one line");
    if (picture.name != "kept" || !picture.cells.empty()) Fail("a refused code changed the output");
    return 0;
  }
  if (!ShareProblem(picture).empty()) Fail("accepted a picture the writer refuses");
  if (EncodeShareCode(picture) != code) Fail("an accepted code is not the writer's own spelling");
  LevelDefinition level;
  if (!ParseLevel(LevelTextOf(picture), "link.txt", level, error)) Fail("the level text of a link does not read");
  const SharedPicture again = SharedPictureOf(level, error);
  if (!error.empty() || EncodeShareCode(again) != code) Fail("the level does not share back as the same code");
  return 0;
}
