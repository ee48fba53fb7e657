/*
 * Turns a picture's name into a link and a link back into a stored picture, for the command line.
 * Sharing resolves the name to a resource path, checks that it exists and prints the link; opening
 * decodes the link's code, keeps the picture and reports its level name. Both return 0, or 1 after
 * one line on `err`.
 */
#include "app/share_command.h"

#include "content/imported_levels.h"
#include "content/library.h"
#include "import/picture_import.h"
#include "content/shared_level.h"
#include "platform/asset_source.h"
#include "platform/engine.h"
#include "platform/storage.h"

namespace bq {

namespace {

// The resource path NAME stands for: a library path as it is, a picture of your own, else a
// level of the rotation; empty when NAME is none of them.
std::string PathOfName(const std::string& name) {
  if (IsLibraryPath(name)) return name;
  // A name that LevelFileName would alter is refused, so only an unchanged one goes into the paths
  // below.
  if (LevelFileName(name) != name) return {};
  // Your own picture wins over a rotation level of the same name.
  if (Engine::current().storage().Exists(std::string(kImportedLevelsFolder) + "/" + name + ".txt"))
    return std::string(kImportedFolder) + "/" + name;
  return "Levels/" + name;
}

}  // namespace

int RunShare(const std::string& name, const std::string& address, std::FILE* out, std::FILE* err) {
  const std::string path = PathOfName(name);
  std::string link, why;
  // PathOfName has already found an imported picture in storage, so only other paths are looked up
  // among the assets.
  const bool there = !path.empty() && (path.rfind(std::string(kImportedFolder) + "/", 0) == 0 || Engine::current().assetSource().Exists(path + ".txt"));
  if (!there || !LinkOfPicture(path, address, link, why)) {
    if (!there)
      std::fprintf(err, "bramblequay share: no picture named \"%s\" (your own by name, Library/<category>/<name>, or a level of the rotation)\n",
                   name.c_str());
    else
      std::fprintf(err, "bramblequay share: %s cannot be shared: %s\n", name.c_str(), why.c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", link.c_str());
  return 0;
}

int RunOpen(const std::string& link, std::string& levelName, std::FILE* out, std::FILE* err) {
  SharedPicture picture;
  std::string why;
  const std::string_view code = ShareCodeOfLink(link);
  // An empty link skips this message and gets the decoder's. From here an empty `why` means
  // success.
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
  // Set only once the picture is kept; a failure leaves the caller's string as it was.
  levelName = name;
  if (already) {
    std::fprintf(out, "already kept as %s\nplay it with: bramblequay --picture %s\n", name.c_str(), name.c_str());
    return 0;
  }
  int beads = 0;
  // Cell value 0 holds no bead, so cells 0, 3, 3, 1 count as three.
  for (uint8_t c : picture.cells) beads += c != 0;
  std::fprintf(out, "opened %s: %d x %d beads, %d beads in %zu colour groups\nwrote %s\nplay it with: bramblequay --picture %s\n",
               name.c_str(), picture.columns, picture.rows, beads, picture.groups.size(), ImportedLevelFile(name).c_str(),
               name.c_str());
  return 0;
}

}  // namespace bq
