/*
 * Answers where the asset files are from the current engine's source, or by a fresh search when
 * there is no engine, and lets a named folder replace that source.
 */
#include "content/assets.h"

#include <memory>

#include "platform/asset_source.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace bq::Assets {

const std::string& Dir() {
  if (Engine::exists()) return Engine::current().assetSource().location();
  static std::string scratch;  // nothing kept: found afresh
  scratch = FindAssetsFolder();
  return scratch;
}

void SetDir(std::string dir) {
  if (!Engine::exists()) {
    Log::Error("Assets::SetDir(\"" + dir + "\") with no engine: the assets folder is an engine's; make one first");
    return;
  }
  Engine::current().SetAssetSource(std::make_unique<DiskAssets>(std::move(dir)));
}

}  // namespace bq::Assets
