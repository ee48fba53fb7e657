#pragma once
// The game's read-only files (levels, their catalogue), as one engine sees them
// (Engine::assetSource), beside its Storage. Files are named relative to the
// asset folder ("Levels/catalogue.json"); a name Storage would refuse (empty,
// absolute, "." or "..") is refused here too. Results and messages are those
// of files.h.
//
// DiskAssets reads a folder of the local disk. Its default folder is found at
// run time, never compiled in (see FindAssetsFolder), so that a build folder's
// program and an installed one each find their own.
#include <string>

#include "platform/files.h"

namespace bq {

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // Where the assets are, for messages and for code that reads them by path.
  virtual const std::string& location() const = 0;
  // location() + "/" + name.
  std::string PathOf(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The whole file; only a regular file of at most maxBytes is read.
  FileResult Read(const std::string& name, std::string& out, size_t maxBytes = Files::kDefaultReadLimit) const;

 protected:
  virtual bool DoExists(const std::string& name) const = 0;
  virtual FileResult DoRead(const std::string& name, std::string& out, size_t maxBytes) const = 0;
};

// A folder of the local disk; empty: FindAssetsFolder(), looked up when made.
class DiskAssets final : public AssetSource {
 public:
  explicit DiskAssets(std::string folder = "");
  const std::string& location() const override { return folder_; }

 protected:
  bool DoExists(const std::string& name) const override;
  FileResult DoRead(const std::string& name, std::string& out, size_t maxBytes) const override;

 private:
  std::string folder_;
};

// The assets folder a program uses when told none: $BQ_ASSETS_DIR when set;
// else, next to the running program, the first of <bin>/../share/<name>/assets
// (an installed program, <name> being the program's file name), <bin>/assets
// and <bin>/../assets (a build folder and its sub-folders) that exists; else
// "assets" beside the program, which messages then name. The web page's file
// system holds them at /assets.
std::string FindAssetsFolder();

}  // namespace bq
