#pragma once
// A level and its share code (import/share_code.h): what a link carries is
// exactly a level file's name, palette and grid, so a level shared and opened
// again reads as the same level.
#include <string>

#include "content/level_file.h"
#include "import/share_code.h"

namespace bq {

// The picture of a level, for its link. Empty `error` when it can be shared.
SharedPicture SharedPictureOf(const LevelDefinition& level, std::string& error);

// The text of a level file holding the shared picture, with `name` as its
// name line (a picture kept under another name) or the picture's own.
std::string LevelTextOf(const SharedPicture& picture, const std::string& name = {});

// The link at `address` of the picture at a resource path ("Levels/Heart", "Library/animals/Fox",
// "Imported/Mine"), read from the assets or the data folder; false and one line when there is none.
bool LinkOfPicture(const std::string& path, const std::string& address, std::string& link, std::string& error);

}  // namespace bq
