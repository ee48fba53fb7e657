#pragma once
// Where the game's asset files are: the source tree's assets/ by default,
// overridden by the environment variable BQ_ASSETS_DIR or, for the current
// engine only, SetDir.
#include <string>

namespace bq::Assets {

const std::string& Dir();
void SetDir(std::string dir);

}  // namespace bq::Assets
