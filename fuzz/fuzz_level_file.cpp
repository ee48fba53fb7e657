// Fuzzes the level file reader: the parser on any bytes and, for what it
// accepts and the loader would build, the template, a clone of it in a scene
// and the level's start-up over it. Aborts when a property fails.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "stage/layout.h"
#include "content/level_file.h"
#include "content/level_template.h"
#include "picture/group.h"
#include "picture/level.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "fuzz_support.h"

namespace {

using bq::fuzz::Fail;

void CheckDefinition(const bq::LevelDefinition& def) {
  if (def.name.empty() || def.groups.empty() || def.beads.empty()) Fail("accepted without a name, groups or beads");
  int lastRow = -1, lastColumn = -1;
  for (const auto& b : def.beads) {
    if (b.group < 0 || b.group >= static_cast<int>(def.groups.size())) Fail("a bead of no group");
    if (b.column < 0 || b.column >= def.width || b.row < 0 || b.row >= def.height) Fail("a bead outside the grid");
    if (b.row < lastRow || (b.row == lastRow && b.column <= lastColumn)) Fail("beads out of reading order");
    lastRow = b.row;
    lastColumn = b.column;
  }
  int finals = 0;
  for (size_t g = 0; g < def.groups.size(); ++g) {
    if (def.BeadCount(static_cast<int>(g)) == 0) Fail("a group without beads");
    finals += def.groups[g].name == "final";
  }
  if (finals > 1) Fail("two final groups");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace bq;
  const std::string text(reinterpret_cast<const char*>(data), size);
  LevelDefinition def;
  def.name = "kept";
  std::string error;
  if (!ParseLevel(text, "fuzz.txt", def, error)) {
    if (error.rfind("fuzz.txt:", 0) != 0) Fail("the error does not name the file and line");
    if (def.name != "kept") Fail("a refused file changed the output");
    return 0;
  }
  if (!error.empty()) Fail("accepted with an error");
  CheckDefinition(def);
  // The loader refuses more groups than there are boxes.
  if (static_cast<int>(def.groups.size()) > Layout::kBoxCount) return 0;

  Engine engine;
  LogCapture quiet;
  GameObject& tpl = BuildLevelTemplate(def);
  Level* level = nullptr;
  engine.BuildAndWake([&] { level = Instantiate(tpl).GetComponent<Level>(); });
  if (!level) Fail("the clone has no Level");
  level->Init();
  if (level->totalBeeds() != static_cast<float>(def.beads.size())) Fail("the level counts other beads");
  if (level->orderedGroup.size() != def.groups.size()) Fail("the level has other groups");
  for (size_t i = 0; i < def.groups.size(); ++i)
    if (!level->findGroupById(static_cast<int>(i) + 1)) Fail("a group id is missing");
  engine.Frame(1.0 / 60.0);
  return 0;
}
