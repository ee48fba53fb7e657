#pragma once
// `bramblequay import PICTURE`: a PNG or JPEG made into a level file in the
// data folder's levels/, with a report of what was made.
#include <cstdio>
#include <string>

namespace bq {

struct ImportOptions {
  std::string picture;  // the image file
  int width = 0;        // beads across at most; 0: chosen from the picture (kPictureAutoWidth)
  int colours = 6;      // colour groups at most
  std::string name;     // the level's name; empty: from the file's name (-2, -3, ... when taken)
  bool replace = false;  // a --name that is taken replaces that picture (refused otherwise)
  std::string dataDir;   // --data-dir as given (empty: the default), for the hint that plays the picture
};

// Decodes, makes and writes the level; the report goes to `out`, a failure to
// `err` as one line, and then nothing is written. Returns the exit code (0 or
// 1) and, on success, the level's name in `levelName`. The data folder is the
// current engine's (Engine::storage).
int RunImport(const ImportOptions& options, std::string& levelName, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace bq
