// Fuzzes the reader of a level's progress record (level-progress.json) on any bytes. Aborts when
// a property fails: a record read writes back to itself; a refusal says why and leaves a new
// record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/level_progress.h"
#include "fuzz_support.h"

namespace {

using bq::fuzz::Fail;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bq;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string fresh = ToJson(LevelProgressRecord{});
  LevelProgressRecord read;
  read.name = "left over";
  std::string why;
  if (FromJson(text, read, why)) {
    if (!why.empty()) Fail("a record read with a reason");
    LevelProgressRecord again;
    std::string why2;
    if (!FromJson(ToJson(read), again, why2)) Fail("a record read does not read back once written");
    if (ToJson(again) != ToJson(read)) Fail("a record read changes when written and read back");
    if (read.level < 0 || read.beads < 0 || read.earned < 0 || read.trips < 0 || read.group < 0 ||
        !(read.coins >= 0) || !(read.seconds >= 0))
      Fail("a negative count read");
    if (read.trips > 10'000'000 || read.earned > 10'000'000 || !(read.coins <= 1e9) || !(read.seconds <= 1e9))
      Fail("a count past its range read");
    for (int i : read.filled)
      if (i < 0) Fail("a negative bead read");
  } else {
    if (why.empty()) Fail("a refusal without a reason");
    if (ToJson(read) != fresh) Fail("a refusal leaves something other than a new record");
  }
  return 0;
}
