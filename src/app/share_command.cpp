#include "app/share_command.h"

#include "content/assets.h"
#include "content/imported_levels.h"
#include "content/level_file.h"
#include "content/library.h"
#include "import/picture_import.h"
#include "content/shared_level.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/storage.h"

namespace bq {

namespace {

// The level file NAME stands for, and where it was found; false when there is none.
bool FindLevelText(const std::string& name, std::string& text, std::string& where) {
  if (IsLibraryPath(name)) {
    where = Assets::Dir() + "/" + name + ".txt";
    return static_cast<bool>(Files::ReadText(where, text));
  }
  if (LevelFileName(name) != name) return false;
  const std::string own = std::string(kImportedLevelsFolder) + "/" + name + ".txt";
  if (Engine::current().storage().Read(own, text)) {
    where = ImportedLevelFile(name);
    return true;
  }
  where = Assets::Dir() + "/Levels/" + name + ".txt";
  return static_cast<bool>(Files::ReadText(where, text));
}

}  // namespace

int RunShare(const std::string& name, const std::string& address, std::FILE* out, std::FILE* err) {
  std::string text, where, why;
  if (!FindLevelText(name, text, where)) {
    std::fprintf(err, "bramblequay share: no picture named \"%s\" (your own by name, Library/<category>/<name>, or a level of the rotation)\n",
                 name.c_str());
    return 1;
  }
  LevelDefinition level;
  if (!ParseLevel(text, where, level, why)) {
    std::fprintf(err, "bramblequay share: %s\n", why.c_str());
    return 1;
  }
  const SharedPicture picture = SharedPictureOf(level, why);
  if (!why.empty()) {
    std::fprintf(err, "bramblequay share: %s cannot be shared: %s\n", name.c_str(), why.c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", ShareLink(address, EncodeShareCode(picture)).c_str());
  return 0;
}

int RunOpen(const std::string& link, std::string& levelName, std::FILE* out, std::FILE* err) {
  SharedPicture picture;
  std::string why;
  const std::string_view code = ShareCodeOfLink(link);
  if (code.empty() && !link.empty()) why = "the link holds no picture (a picture's link ends in #p=...)";
  else DecodeShareCode(code, picture, why);
  if (!why.empty()) {
    std::fprintf(err, "bramblequay open: %s\n", why.c_str());
    return 1;
  }
  std::string name;
  bool already = false;
  if (!KeepSharedPicture(picture, name, already, why)) {
    std::fprintf(err, "bramblequay open: %s\n", why.c_str());
    return 1;
  }
  levelName = name;
  if (already) {
    std::fprintf(out, "already kept as %s\nplay it with: bramblequay --picture %s\n", name.c_str(), name.c_str());
    return 0;
  }
  int beads = 0;
  for (uint8_t c : picture.cells) beads += c != 0;
  std::fprintf(out, "opened %s: %d x %d beads, %d beads in %zu colour groups\nwrote %s\nplay it with: bramblequay --picture %s\n",
               name.c_str(), picture.columns, picture.rows, beads, picture.groups.size(), ImportedLevelFile(name).c_str(),
               name.c_str());
  return 0;
}

}  // namespace bq
