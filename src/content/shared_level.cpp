/*
 * Carries a level to a link and back: a parsed level becomes a SharedPicture, whose code goes into
 * the link, and a SharedPicture becomes level text again. Both directions rest on one numbering,
 * in which 0 is an empty cell and group g, counted from 0, is stored as g + 1. LinkOfPicture runs
 * the outward way from a resource path and stops at the first step that fails.
 */
#include "content/shared_level.h"

#include "content/imported_levels.h"
#include "platform/asset_source.h"
#include "platform/engine.h"
#include "platform/storage.h"

#include <cmath>

namespace bq {

namespace {
// A level's colours were read from bytes, so this gives those bytes back.
uint8_t ByteOf(float channel) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(channel) * 255.0f)); }
}  // namespace

SharedPicture SharedPictureOf(const LevelDefinition& level, std::string& error) {
  SharedPicture p;
  p.name = level.name;
  p.columns = level.width;
  p.rows = level.height;
  for (const auto& g : level.groups) {
    p.groups.push_back({ByteOf(g.color.r), ByteOf(g.color.g), ByteOf(g.color.b), g.name});
  }
  // Checked before the grid is made, so an outsized level costs no memory; its cells stay empty
  // and ShareProblem judges the picture.
  if (p.columns > 0 && p.rows > 0 && p.columns <= kShareMaxSide && p.rows <= kShareMaxSide) {
    p.cells.assign(static_cast<size_t>(p.columns) * static_cast<size_t>(p.rows), 0);
    for (const auto& bead : level.beads)
      p.cells[static_cast<size_t>(bead.row) * static_cast<size_t>(p.columns) + static_cast<size_t>(bead.column)] =
          static_cast<uint8_t>(bead.group + 1);
  }
  // The picture is returned either way, so the caller must test `error` before using it.
  error = ShareProblem(p);
  return p;
}

std::string LevelTextOf(const SharedPicture& p, const std::string& name) {
  // Symbols as the importer gives them: '1' for the first group, and so on.
  std::string text = "# Opened from a link: " + std::to_string(p.columns) + " x " + std::to_string(p.rows) + "\n";
  text += "name " + (name.empty() ? p.name : name) + "\n";
  for (size_t g = 0; g < p.groups.size(); ++g) {
    const auto& group = p.groups[g];
    text += std::string("group ") + static_cast<char>('1' + g) + " " + std::to_string(group.r) + " " +
            std::to_string(group.g) + " " + std::to_string(group.b) + " " + group.name + "\n";
  }
  text += "grid\n";
  for (int y = 0; y < p.rows; ++y) {
    std::string row;
    for (int x = 0; x < p.columns; ++x) {
      const uint8_t c = p.cells[static_cast<size_t>(y) * static_cast<size_t>(p.columns) + static_cast<size_t>(x)];
      // A cell holding 3 is written '3', which is the symbol '1' + 2 given above to the third
      // group.
      row += c == 0 ? '.' : static_cast<char>('0' + c);
    }
    text += row + "\n";
  }
  return text;
}

bool LinkOfPicture(const std::string& path, const std::string& address, std::string& link, std::string& error) {
  const std::string imported = std::string(kImportedFolder) + "/";
  std::string text;
  FileResult r;
  // True when the path starts with the prefix. The rest of such a path is looked up in the storage
  // folder; other paths are read as assets.
  if (path.rfind(imported, 0) == 0)
    r = Engine::current().storage().Read(std::string(kImportedLevelsFolder) + "/" + path.substr(imported.size()) + ".txt",
                                         text, kMaxLevelFileBytes);
  else
    r = Engine::current().assetSource().Read(path + ".txt", text, kMaxLevelFileBytes);
  if (!r) return error = r.error, false;
  LevelDefinition level;
  if (!ParseLevel(text, path + ".txt", level, error)) return false;
  const SharedPicture picture = SharedPictureOf(level, error);
  if (!error.empty()) return false;
  link = ShareLink(address, EncodeShareCode(picture));
  return true;
}

}  // namespace bq
