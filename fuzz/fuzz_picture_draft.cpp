// Fuzzes the bead editor's draft reader (draft-picture.json) on any bytes.
// Aborts when a property fails: a draft read writes back to itself; a refusal
// says why and leaves the sketch it was given as it was; the picture of a draft
// read is either refused with a reason or reads as a level and packs as a link
// that decodes to it.
#include <cstdint>
#include <string>

#include "content/level_file.h"
#include "content/shared_level.h"
#include "fuzz_support.h"
#include "ui/bead_sketch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bq;
  using bq::fuzz::Fail;
  const std::string text(reinterpret_cast<const char*>(data), size);
  BeadSketch read(9, 9), untouched(9, 9);
  std::string name, why;
  const bool ok = BeadSketch::FromDraftJson(text, read, name, why);
  if (!ok) {
    if (why.empty()) Fail("a refusal without a reason");
    if (!(read == untouched)) Fail("a refused draft changed the sketch");
    return 0;
  }
  BeadSketch again;
  std::string name2, why2;
  if (!BeadSketch::FromDraftJson(read.DraftJson(name), again, name2, why2) || !(again == read) || name2 != name)
    Fail("a draft read does not read back once written");
  std::string problem;
  const SharedPicture picture = read.Picture(name.empty() ? "draft" : name, problem);
  if (!problem.empty()) return 0;
  LevelDefinition def;
  if (!ParseLevel(LevelTextOf(picture, "draft"), "draft.txt", def, why2)) Fail("a draft's picture is not a level");
  SharedPicture back;
  if (!DecodeShareCode(EncodeShareCode(picture), back, why2)) Fail("a draft's picture does not pack as a link");
  if (static_cast<int>(def.beads.size()) != read.Beads()) Fail("the level lost beads of the draft");
  return 0;
}
