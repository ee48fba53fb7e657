/*
 * Runs backup and restore as straight sequences that stop at the first failure, print the reason
 * to err and return 1. Backup collects, encodes, then writes the file. Restore reads, decodes and
 * plans first, so the player sees the changes before ApplyRestore, the step that carries them out.
 */
#include "app/backup_command.h"

#include <unistd.h>

#include "content/data_backup.h"
#include "platform/files.h"

namespace bq {

int RunBackup(const std::string& file, std::FILE* out, std::FILE* err) {
  Backup backup;
  std::string why;
  if (!CollectBackup(backup, why)) {
    std::fprintf(err, "bramblequay backup: %s\n", why.c_str());
    return 1;
  }
  const std::string bytes = EncodeBackup(backup, why);
  // The encoder's result is bytes either way, so failure is read from why, before the target file
  // is touched.
  if (!why.empty()) {
    std::fprintf(err, "bramblequay backup: %s\n", why.c_str());
    return 1;
  }
  if (FileResult r = Files::WriteTextAtomic(file, bytes); !r) {
    std::fprintf(err, "bramblequay backup: cannot write %s: %s\n", file.c_str(), r.error.c_str());
    return 1;
  }
  std::fprintf(out, "wrote %s: %zu files, %zu bytes\n", file.c_str(), backup.files.size(), bytes.size());
  return 0;
}

int RunRestore(const std::string& file, bool yes, std::FILE* in, std::FILE* out, std::FILE* err) {
  auto fail = [&](const std::string& why) {
    std::fprintf(err, "bramblequay restore: %s\n", why.c_str());
    return 1;
  };
  std::string bytes, why;
  if (FileResult r = Files::ReadText(file, bytes, kBackupMaxBytes + 64); !r) return fail("cannot read " + file + ": " + r.error);
  Backup backup;
  if (!DecodeBackup(bytes, backup, why)) return fail(file + ": " + why + "; nothing was changed");
  RestorePlan plan;
  if (!PlanRestore(backup, plan, why)) return fail(why);
  for (const std::string& name : plan.ignored) std::fprintf(out, "passed over (not a file this game keeps): %s\n", name.c_str());
  // Tested after the ignored names are printed, so a backup with nothing to write still lists
  // them.
  if (plan.writes.empty()) {
    std::fprintf(out, "nothing to change: this data folder already holds everything in %s\n", file.c_str());
    return 0;
  }
  std::fprintf(out, "restoring %s will change:\n", file.c_str());
  for (const std::string& line : plan.changes) std::fprintf(out, "  %s\n", line.c_str());
  if (!yes) {
    if (!isatty(fileno(in))) return fail("nothing was changed: add --yes to restore without being asked");
    std::fprintf(out, "restore? [y/N] ");
    // The prompt has no newline and could stay buffered while fgets waits.
    std::fflush(out);
    char answer[16] = {};
    // Only the first character counts: "yes" goes ahead, while an empty line, " y" or end of input
    // declines, which returns 0.
    if (!std::fgets(answer, sizeof answer, in) || (answer[0] != 'y' && answer[0] != 'Y')) {
      std::fprintf(out, "nothing was changed\n");
      return 0;
    }
  }
  if (!ApplyRestore(plan, why)) return fail(why);
  std::fprintf(out, "restored: %zu files written\n", plan.writes.size());
  return 0;
}

}  // namespace bq
