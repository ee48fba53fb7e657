#include "content/assets.h"

#include <cstdlib>

#include "platform/engine.h"
#include "platform/log.h"

namespace bq::Assets {

namespace {
std::string Default() {
  const char* env = std::getenv("BQ_ASSETS_DIR");
  return std::string(env && *env ? env : BQ_ASSETS_DIR);
}
}  // namespace

const std::string& Dir() {
  if (Engine::exists()) return Engine::current().Asset<std::string>("content.assetsDir", [] { return new std::string(Default()); });
  static std::string scratch;  // nothing kept: read afresh
  scratch = Default();
  return scratch;
}

void SetDir(std::string dir) {
  if (!Engine::exists()) {
    Log::Error("Assets::SetDir(\"" + dir + "\") with no engine: the assets folder is an engine's; make one first");
    return;
  }
  Engine::current().Asset<std::string>("content.assetsDir", [] { return new std::string(); }) = std::move(dir);
}

}  // namespace bq::Assets
