// Fuzzes the save file reader: the record parser on any bytes, then the same
// bytes as the save file that start-up loads. Aborts when a property fails:
// a record read writes back to itself and holds no value out of its range; a
// refusal says why and leaves a new record; loading sets a refused file aside
// whole; a record with members out of range is kept aside byte for byte and
// written again without them; a good file is never written.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_manager.h"
#include "game/player_data.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "fuzz_support.h"

namespace {

using bq::fuzz::Fail;
const std::string& DataFolder() { return bq::fuzz::DataFolder("save"); }
using bq::fuzz::WriteRaw;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bq;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string fresh = ToJson(PlayerData{});

  PlayerData read;
  read.level = 77;
  std::string why;
  const bool strict = FromJson(text, read, why);
  read.level = 77;
  why.clear();
  std::vector<std::string> outside;
  const bool ok = FromJson(text, read, why, &outside);
  if (strict != (ok && outside.empty())) Fail("the strict reader disagrees with the lenient one");
  if (ok) {
    if (read.level < 0 || !(read.coins >= 0) || read.powerLevel < 0 || read.weaponId < -1)
      Fail("a value out of range read");
    if (!why.empty()) Fail("a record read with a reason");
    PlayerData again;
    std::string why2;
    if (!FromJson(ToJson(read), again, why2)) Fail("a record read does not read back once written");
    if (ToJson(again) != ToJson(read)) Fail("a record read changes when written and read back");
  } else {
    if (why.empty()) Fail("a refusal without a reason");
    if (ToJson(read) != fresh) Fail("a refusal leaves something other than a new record");
  }

  // The progress record belongs to a game world: one engine for the whole run.
  static Engine& world = *new Engine;
  (void)world;
  Files::SetPersistentDataPath(DataFolder());
  const std::string path = GameManager::filePath(), aside = path + ".corrupt";
  Files::Delete(aside);
  WriteRaw(path, text);
  LogCapture quiet;
  const std::string loaded = ToJson(GameManager::Load());
  if (loaded != (ok ? ToJson(read) : fresh)) Fail("Load disagrees with the parser");
  std::string onDisk, setAside;
  if (ok && outside.empty()) {
    if (!Files::ReadText(path, onDisk) || onDisk != text) Fail("Load changed a good save file");
    if (Files::Exists(aside)) Fail("Load set a good save file aside");
  } else if (ok) {
    if (!Files::ReadText(path, onDisk) || onDisk != loaded) Fail("Load did not write the record it plays");
    if (!Files::ReadText(aside, setAside) || setAside != text) Fail("the file kept aside is not the one read");
  } else {
    if (Files::Exists(path)) Fail("Load left a refused save file in place");
    if (!Files::ReadText(aside, setAside) || setAside != text) Fail("the set-aside file is not the refused one");
  }
  return 0;
}
