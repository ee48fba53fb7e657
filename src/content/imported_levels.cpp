#include "content/imported_levels.h"

#include <algorithm>

#include "content/level_template.h"
#include "content/main_scene.h"
#include "content/picture_import.h"
#include "game/beed_map.h"
#include "platform/engine.h"
#include "platform/storage.h"

namespace bq {

std::string ImportedLevelsDir() { return Engine::current().storage().PathOf(kImportedLevelsFolder); }

std::string ImportedLevelFile(const std::string& name) { return ImportedLevelsDir() + "/" + name + ".txt"; }

std::vector<std::string> ImportedLevelNames() {
  std::vector<std::string> names;
  for (const std::string& file : Engine::current().storage().List(kImportedLevelsFolder)) {
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".txt") != 0) continue;
    const std::string stem = file.substr(0, file.size() - 4);
    if (LevelFileName(stem) == stem) names.push_back(stem);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListLevels() {
  std::vector<std::string> paths;
  for (const BeedMap& m : CatalogueAsset().beedMaps) paths.push_back("Levels/" + m.Name());
  for (const std::string& n : ImportedLevelNames()) paths.push_back(std::string(kImportedFolder) + "/" + n);
  return paths;
}

GameObject* LoadImportedLevelTemplate(const std::string& name, std::string& error) {
  // The name may come from the command line: it must not reach outside levels/.
  if (name.empty() || LevelFileName(name) != name) {
    error = "\"" + name + "\" is not the name of an imported picture (letters, digits, - and _)";
    return nullptr;
  }
  return BuildLevelFile(std::string(kImportedLevelsFolder) + "/" + name + ".txt", name,
                        "make it first with: bramblequay import PICTURE --name " + name, error,
                        &Engine::current().storage());
}

}  // namespace bq
