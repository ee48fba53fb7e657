#include "content/assets.h"

#include <cstdlib>

namespace bq::Assets {

namespace {
std::string& Current() {
  static std::string dir = [] {
    const char* env = std::getenv("BQ_ASSETS_DIR");
    return std::string(env && *env ? env : BQ_ASSETS_DIR);
  }();
  return dir;
}
}  // namespace

const std::string& Dir() { return Current(); }
void SetDir(std::string dir) { Current() = std::move(dir); }

}  // namespace bq::Assets
