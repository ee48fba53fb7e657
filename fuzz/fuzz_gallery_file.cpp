// Fuzzes the gallery record's reader (gallery.json): the parser on any bytes,
// then the same bytes as the file a game reads. Aborts when a property fails:
// a record read writes back to itself; a refusal says why; reading never
// rewrites the file, and sets a refused one aside whole.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/gallery_record.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "fuzz_support.h"

namespace {

using bq::fuzz::Fail;
const std::string& DataFolder() { return bq::fuzz::DataFolder("gallery"); }
using bq::fuzz::WriteRaw;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bq;
  const std::string text(reinterpret_cast<const char*>(data), size);
  GalleryRecord read;
  std::string why;
  const bool ok = FromJson(text, read, why);
  if (ok) {
    GalleryRecord again;
    std::string why2;
    if (!FromJson(ToJson(read), again, why2)) Fail("a record read does not read back once written");
    // Times are kept to a tenth on writing: the second writing is the fixed point.
    GalleryRecord third;
    if (!FromJson(ToJson(again), third, why2) || ToJson(third) != ToJson(again))
      Fail("a record read changes when written and read back");
  } else if (why.empty()) {
    Fail("a refusal without a reason");
  }

  static Engine& world = *new Engine;
  (void)world;
  Files::SetPersistentDataPath(DataFolder());
  const std::string path = DataFolder() + "/" + GalleryRecord::kFileName, aside = path + ".corrupt";
  Files::Delete(aside);
  WriteRaw(path, text);
  LogCapture quiet;
  ReloadPlayerGallery();
  std::string onDisk, setAside;
  if (ok) {
    if (ToJson(PlayerGallery()) != ToJson(read)) Fail("reading the file disagrees with the parser");
    if (!Files::ReadText(path, onDisk) || onDisk != text) Fail("reading changed a good file");
    if (Files::Exists(aside)) Fail("reading set a good file aside");
  } else {
    if (!PlayerGallery().finished.empty() || !PlayerGallery().dailyDays.empty()) Fail("a refused file left a record");
    if (Files::Exists(path)) Fail("reading left a refused file in place");
    if (!Files::ReadText(aside, setAside) || setAside != text) Fail("the set-aside file is not the refused one");
  }
  return 0;
}
