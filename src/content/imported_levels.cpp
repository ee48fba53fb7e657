#include "content/imported_levels.h"

#include <algorithm>
#include <filesystem>

#include "content/level_template.h"
#include "content/main_scene.h"
#include "content/picture_import.h"
#include "game/beed_map.h"
#include "platform/files.h"

namespace bq {

std::string ImportedLevelsDir() { return Files::persistentDataPath() + "/levels"; }

std::string ImportedLevelFile(const std::string& name) { return ImportedLevelsDir() + "/" + name + ".txt"; }

std::vector<std::string> ImportedLevelNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(ImportedLevelsDir(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (p.extension() != ".txt" || !it->is_regular_file(ec)) continue;
    const std::string stem = p.stem().string();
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
  return BuildLevelFile(ImportedLevelFile(name), name,
                        "make it first with: bramblequay import PICTURE --name " + name, error);
}

}  // namespace bq
