#pragma once
// A backup: the files of a data folder in one file, to carry a player's
// progress to another device. Pure: no engine, no game, no files; which files
// go in and how a restore merges them is the game's business.
//
// The file is text lines around raw bytes:
//
//   bramblequay backup 1\n              the format and its version
//   file <name> <size>\n<size bytes>\n  once per file, names in byte order, each once
//   end <crc>\n                         CRC-32 (as zlib and PNG compute it) of every byte
//                                       before this line, 8 lowercase hex digits
//
// A name is a path relative to the data folder of one or two parts (a file, or
// a file in one folder), each of letters, digits, '-', '_', '.' or any UTF-8
// beyond ASCII, never starting with '.'. The reader is strict and bounded:
// every line is exactly as the writer writes it, and nothing trails.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bq {

inline constexpr int kBackupVersion = 1;
inline constexpr size_t kBackupMaxFiles = 4096;
inline constexpr size_t kBackupMaxFileBytes = 1u << 20;
inline constexpr size_t kBackupMaxBytes = 32u << 20;
inline constexpr size_t kBackupMaxName = 128;

struct Backup {
  struct File {
    std::string name;
    std::string bytes;
  };
  std::vector<File> files;  // in byte order of their names
};

// Whether `name` may name a file in a backup.
bool IsBackupName(std::string_view name);

// The backup's bytes; its files are sorted by name. Empty `error` when every
// file could go in.
std::string EncodeBackup(Backup backup, std::string& error);

// Reads a backup. On failure returns false, leaves `out` as it was and sets
// `error` to one sentence naming what is wrong.
bool DecodeBackup(std::string_view bytes, Backup& out, std::string& error);

}  // namespace bq
