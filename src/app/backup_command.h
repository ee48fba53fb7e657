#pragma once
// `bramblequay backup FILE` and `bramblequay restore FILE`: a player's progress
// carried to another device in one file (content/data_backup.h).
#include <cstdio>
#include <string>

namespace bq {

// Writes the data folder's backup to FILE (replacing it atomically). Returns the exit code.
int RunBackup(const std::string& file, std::FILE* out = stdout, std::FILE* err = stderr);

// Merges the backup FILE into the data folder: prints what it will change, then asks on `in`
// when it is a terminal (`yes` answers for it; with neither, nothing is changed and the line
// says to add --yes). A bad backup gets one line, exit code 1, and nothing is written.
int RunRestore(const std::string& file, bool yes, std::FILE* in = stdin, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace bq
