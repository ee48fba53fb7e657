/*
 * Packs a set of named files into one checksummed byte string and reads it back. EncodeBackup
 * sorts and checks the files, writes them after kHeader and closes with a CRC line; DecodeBackup
 * checks header, end line and checksum before it walks the entries. Both put names through
 * IsBackupName and apply the same limits, so what one writes the other accepts. Errors travel as a
 * sentence in `error`, with an empty string or false as the result.
 */
#include "import/backup_format.h"

#include <algorithm>
#include <cstdio>

#include "import/crc32.h"
#include "import/utf8.h"

namespace bq {

namespace {

// Ends in the newline so that a version 10 header cannot pass for version 1 when compared as a
// prefix.
const std::string kHeader = "bramblequay backup " + std::to_string(kBackupVersion) + "\n";

bool IsNamePart(std::string_view part) {
  // Refusing a leading dot also rules out "." and ".." as parts.
  if (part.empty() || part[0] == '.') return false;
  return EachCodePoint(part, [](uint32_t cp) {
    return cp >= 0x80 ? cp > 0x9F : (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
                                        cp == '-' || cp == '_' || cp == '.';
  });
}

std::string Hex8(uint32_t v) {
  char s[9];
  std::snprintf(s, sizeof s, "%08x", v);
  return s;
}

// The decimal of a size as the writer spells it: no sign, no leading zero, within the bound.
bool ParseSize(std::string_view digits, size_t& out) {
  // Eight digits give at most 99999999, so v cannot overflow. "0" passes and "007" does not. The
  // per-file limit is left to the caller.
  if (digits.empty() || digits.size() > 8 || (digits.size() > 1 && digits[0] == '0')) return false;
  size_t v = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<size_t>(ch - '0');
  }
  out = v;
  return true;
}

}  // namespace

bool IsBackupName(std::string_view name) {
  if (name.empty() || name.size() > kBackupMaxName) return false;
  const size_t slash = name.find('/');
  if (slash == std::string_view::npos) return IsNamePart(name);
  // Only the first slash splits: "a/b/c" gives "a" and "b/c", and the second part fails because
  // '/' is not a name character.
  return IsNamePart(name.substr(0, slash)) && IsNamePart(name.substr(slash + 1));
}

std::string EncodeBackup(Backup backup, std::string& error) {
  error.clear();
  // Sorting puts equal names side by side, so the loop finds duplicates by looking at the previous
  // file only. DecodeBackup demands the same order.
  std::sort(backup.files.begin(), backup.files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  if (backup.files.size() > kBackupMaxFiles) error = "more than " + std::to_string(kBackupMaxFiles) + " files";
  std::string out = kHeader;
  for (size_t i = 0; i < backup.files.size() && error.empty(); ++i) {
    const auto& f = backup.files[i];
    if (!IsBackupName(f.name)) error = "the file name \"" + f.name + "\" cannot go into a backup";
    else if (i > 0 && backup.files[i - 1].name == f.name) error = "the file " + f.name + " is there twice";
    else if (f.bytes.size() > kBackupMaxFileBytes) error = "the file " + f.name + " is larger than a backup holds";
    out += "file " + f.name + " " + std::to_string(f.bytes.size()) + "\n";
    out += f.bytes;
    out += "\n";
  }
  // Measured without the 13-byte end line, which DecodeBackup's extra 64 bytes leave room for.
  if (error.empty() && out.size() > kBackupMaxBytes) error = "the files are larger than a backup holds";
  if (!error.empty()) return {};
  out += "end " + Hex8(Crc32(out.data(), out.size())) + "\n";
  return out;
}

bool DecodeBackup(std::string_view bytes, Backup& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  if (bytes.size() > kBackupMaxBytes + 64) return fail("the file is too large to be a backup");
  if (bytes.rfind("bramblequay backup ", 0) != 0) return fail("this is not a backup of the game");
  if (bytes.substr(0, kHeader.size()) != kHeader) {
    const size_t end = bytes.find('\n');
    const std::string_view line = bytes.substr(0, std::min<size_t>(end, 40));
    return fail("the backup's version is not one this game reads (\"" + std::string(line) + "\")");
  }
  // The checksum first: damage anywhere is named as damage, before any part is read.
  if (bytes.size() < kHeader.size() + 13 || bytes.back() != '\n') return fail("the backup is cut short");
  const size_t endLine = bytes.size() - 13;  // "end " + 8 hex digits + "\n"
  if (bytes.substr(endLine, 4) != "end ") return fail("the backup is cut short");
  if (Hex8(Crc32(bytes.data(), endLine)) != bytes.substr(endLine + 4, 8)) return fail("the backup is damaged (its checksum does not match)");

  // Filled locally and moved to `out` only at the end, so a failure halfway leaves the caller's
  // backup untouched.
  Backup backup;
  size_t at = kHeader.size();
  while (at < endLine) {
    const size_t eol = bytes.find('\n', at);
    if (eol == std::string_view::npos || eol >= endLine) return fail("the backup is damaged (a file's line is cut)");
    const std::string_view line = bytes.substr(at, eol - at);
    // Names hold no spaces, so the last one precedes the size: in "file a.txt 12" it is at 10, and
    // the name is the 5 bytes from 5.
    const size_t space = line.rfind(' ');
    size_t size = 0;
    if (line.rfind("file ", 0) != 0 || space == std::string_view::npos || space < 5)
      return fail("the backup is damaged (a line that is not a file's)");
    const std::string_view name = line.substr(5, space - 5);
    if (!ParseSize(line.substr(space + 1), size) || size > kBackupMaxFileBytes)
      return fail("the backup is damaged (the file " + std::string(name.substr(0, 60)) + " has no usable size)");
    if (!IsBackupName(name)) return fail("the backup names a file it may not hold (\"" + std::string(name.substr(0, 60)) + "\")");
    if (!backup.files.empty() && !(backup.files.back().name < name))
      return fail("the backup is damaged (the file " + std::string(name) + " is out of order or there twice)");
    if (backup.files.size() == kBackupMaxFiles) return fail("the backup holds more than " + std::to_string(kBackupMaxFiles) + " files");
    const size_t data = eol + 1;
    // eol < endLine makes data at most endLine, so the subtraction cannot wrap. The extra byte is
    // the newline after the contents, which may hold newlines themselves.
    if (endLine - data < size + 1 || bytes[data + size] != '\n') return fail("the backup is damaged (the file " + std::string(name) + " is cut)");
    backup.files.push_back({std::string(name), std::string(bytes.substr(data, size))});
    at = data + size + 1;
  }
  out = std::move(backup);
  error.clear();
  return true;
}

}  // namespace bq
