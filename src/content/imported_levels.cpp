/*
 * Keeps level files in the engine's storage and turns them back into level templates. A picked
 * photo goes through ImportPhotoWith, which chooses a free name, makes the level and has it saved;
 * a shared picture goes through KeepSharedPicture, which looks for a kept copy first. Both end in
 * SaveLevelText, which writes after a trial parse. LevelFileName is the common test of names: one
 * it returns unchanged is listed and may be loaded.
 */
#include "content/imported_levels.h"

#include <algorithm>
#include <filesystem>

#include "content/level_file.h"
#include "content/level_template.h"
#include "content/main_scene.h"
#include "content/shared_level.h"
#include "import/picture_import.h"
#include "game/beed_map.h"
#include "platform/files.h"
#include "platform/photo_picker.h"
#include "platform/engine.h"
#include "platform/storage.h"

namespace bq {

std::string ImportedLevelsDir() { return Engine::current().storage().PathOf(kImportedLevelsFolder); }

std::string ImportedLevelFile(const std::string& name) { return ImportedLevelsDir() + "/" + name + ".txt"; }

bool ImportedLevelExists(const std::string& name) {
  return Engine::current().storage().Exists(std::string(kImportedLevelsFolder) + "/" + name + ".txt");
}

std::vector<std::string> ImportedLevelNames() {
  std::vector<std::string> names;
  for (const std::string& file : Engine::current().storage().List(kImportedLevelsFolder)) {
    // The length test comes first because size() is unsigned: for a shorter name, size() - 4 would
    // wrap round. It also drops a file called just ".txt", whose stem would be empty.
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".txt") != 0) continue;
    const std::string stem = file.substr(0, file.size() - 4);
    // LoadImportedLevelTemplate refuses a name that LevelFileName would change, so such a file is
    // not offered here either.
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

bool SaveImportedLevel(const ImportedPicture& made, const std::string& name, std::string& error) {
  return SaveLevelText(made.levelText, name, error);
}

bool SaveLevelText(const std::string& text, const std::string& name, std::string& error) {
  const std::string target = ImportedLevelFile(name);
  LevelDefinition check;
  std::string why;
  // `check` is thrown away: the parse only proves that the text reads, and the text is then
  // written as it came, comments and layout included.
  if (!ParseLevel(text, target, check, why)) {
    error = "the level made is not readable (" + why + ")";
    return false;
  }
  // Through the engine's storage, so that a browser keeps the new level too.
  Storage& storage = Engine::current().storage();
  // The folder may not exist yet, so it is prepared before the write; when that fails, Replace is
  // skipped and `r` still holds the first error.
  FileResult r = storage.Prepare(kImportedLevelsFolder);
  if (r) r = storage.Replace(std::string(kImportedLevelsFolder) + "/" + name + ".txt", text);
  if (!r) error = r.error;
  return r.ok;
}

namespace {
// Whether a level file holds this picture: its grid and palette, whatever the file's layout, its
// comments or the name it was kept under (an import's file, one saved by the editor).
bool HoldsPicture(const std::string& text, const std::string& file, const SharedPicture& picture) {
  LevelDefinition def;
  std::string why;
  if (!ParseLevel(text, file, def, why)) return false;
  SharedPicture kept = SharedPictureOf(def, why);
  if (!why.empty()) return false;
  // The kept level takes the other's name before encoding, so that a copy saved as "cat-2" still
  // compares equal to a picture named "cat".
  kept.name = picture.name;
  return EncodeShareCode(kept) == EncodeShareCode(picture);
}
}  // namespace

bool KeepSharedPicture(const SharedPicture& picture, std::string& name, bool& already, std::string& error) {
  const std::string wanted = LevelFileName(picture.name).empty() ? "picture" : LevelFileName(picture.name);
  Storage& storage = Engine::current().storage();
  for (const std::string& kept : ImportedLevelNames()) {
    // Sorts out by name before a file is read: "cat" lets through "cat" and "cat-2", and also
    // "cat-face", which HoldsPicture then judges by its content.
    if (kept != wanted && kept.rfind(wanted + "-", 0) != 0) continue;
    std::string text;
    const std::string file = std::string(kImportedLevelsFolder) + "/" + kept + ".txt";
    if (storage.Read(file, text, kMaxLevelFileBytes) && HoldsPicture(text, file, picture)) {
      name = kept;
      already = true;
      return true;
    }
  }
  const std::string free = FreeImportedName(wanted);
  if (!SaveLevelText(LevelTextOf(picture, free), free, error)) return false;
  name = free;
  already = false;
  return true;
}

std::string FreeImportedName(const std::string& wanted) {
  std::string base = LevelFileName(wanted);
  if (base.empty()) base = "picture";
  std::string name = base;
  for (int i = 2; ImportedLevelExists(name); ++i) {
    std::string suffix = std::to_string(i);
    suffix.insert(suffix.begin(), '-');  // (operator+ on a literal trips a false -Wrestrict in g++ 12)
    // Built from `base` each round, not from the last try, so "cat" leads to "cat-2" and then
    // "cat-3". The base is cut to leave room for the suffix within kLevelNameMaxLetters.
    name = LevelFileName(base, kLevelNameMaxLetters - suffix.size()) + suffix;
  }
  return name;
}

bool ImportPhoto(const PickedPhoto& photo, std::string& name, std::string& error) {
  return ImportPhotoWith(photo, PictureSettings{}, name, error);
}

bool ImportPhotoWith(const PickedPhoto& photo, const PictureSettings& choice, std::string& name, std::string& error) {
  if (!photo.error.empty()) {
    error = photo.error;
    return false;
  }
  // Four bytes a pixel: 100 x 50 needs 20000. ImportPicture gets a bare pointer and the two sides,
  // so the buffer must match them; widening to size_t keeps the product out of int.
  if (photo.width <= 0 || photo.height <= 0 ||
      photo.rgba.size() != static_cast<size_t>(photo.width) * static_cast<size_t>(photo.height) * 4) {
    error = "the picture is empty (no pixels)";
    return false;
  }
  PictureSettings settings = choice;
  settings.name = FreeImportedName(std::filesystem::path(photo.name).stem().string());
  ImportedPicture made;
  if (!ImportPicture({photo.width, photo.height, photo.rgba.data()}, settings, made, error)) return false;
  if (!SaveImportedLevel(made, settings.name, error)) return false;
  name = settings.name;
  return true;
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
