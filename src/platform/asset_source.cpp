/*
 * Finds the assets folder and reads files in it by relative name. Exists and Read check the name
 * first and only then call DoExists or DoRead, so a back end supplies just the access itself.
 */
#include "platform/asset_source.h"

#include <cstdlib>
#include <filesystem>

#include "platform/storage.h"

namespace bq {

std::string AssetSource::PathOf(const std::string& name) const { return location() + "/" + name; }

bool AssetSource::Exists(const std::string& name) const { return IsStorageName(name) && DoExists(name); }

FileResult AssetSource::Read(const std::string& name, std::string& out, size_t maxBytes) const {
  if (!IsStorageName(name))
    return {false, "cannot read \"" + name + "\" in " + location() + ": not a name inside the assets folder"};
  return DoRead(name, out, maxBytes);
}

DiskAssets::DiskAssets(std::string folder) : folder_(folder.empty() ? FindAssetsFolder() : std::move(folder)) {}

bool DiskAssets::DoExists(const std::string& name) const { return Files::Exists(PathOf(name)); }

FileResult DiskAssets::DoRead(const std::string& name, std::string& out, size_t maxBytes) const {
  return Files::ReadText(PathOf(name), out, maxBytes);
}

std::string FindAssetsFolder() {
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("BQ_ASSETS_DIR"); env && *env) return env;
#ifdef __EMSCRIPTEN__
  return "/assets";
#else
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable link the folder is relative to the working directory.
  if (ec) return "assets";
  const fs::path bin = program.parent_path();
  // For /opt/x/bin/game the order is /opt/x/share/game/assets, /opt/x/bin/assets, /opt/x/assets.
  const fs::path candidates[] = {bin.parent_path() / "share" / program.filename() / "assets", bin / "assets",
                                 bin.parent_path() / "assets"};
  for (const fs::path& c : candidates)
    if (fs::is_directory(c, ec)) return c.lexically_normal().string();
  return (bin / "assets").string();
#endif
}

}  // namespace bq
