#pragma once
// Where the game's asset files are: the current engine's asset source
// (platform/asset_source.h: found beside the program, or $BQ_ASSETS_DIR), or
// for the current engine only, the folder SetDir names.
#include <string>

namespace bq::Assets {

const std::string& Dir();
void SetDir(std::string dir);

}  // namespace bq::Assets
