#pragma once
// Moving a player's progress to another device: the data folder's records and
// pictures written as one backup (import/backup_format.h), and a backup merged
// into a folder so that nothing either side holds is lost:
//
//   save             the higher level and the higher coin total (never the sum: no coin counted
//                    twice); the guide done when done on either side; looks owned on either side
//   settings         this folder's, or the backup's where this folder has none
//   gallery          every finish, with the shorter best time and the first day; every day of
//                    the picture of the day
//   half-way records each level's and picture's newer record: the one further on (more beads
//                    filled, then more time played); the rotation's only for the level the
//                    merged save stands at
//   pictures         every picture; the same picture once; another picture of a name taken
//                    here kept under that name with -2, -3, ...
//
// A restore is all or nothing: the merged files are first kept whole in one pending file, then
// written; a start-up that finds the pending file (a restore cut short) writes them again, and a
// restore cut before the pending file is kept changes nothing.
#include <string>
#include <vector>

#include "import/backup_format.h"

namespace bq {

// The name of the pending restore in the data folder.
inline constexpr const char* kPendingRestoreFile = "restore-pending.backup";

// The current engine's data folder as a backup: the save, the settings, the gallery, the
// half-way records and the player's pictures. False and one line when a file cannot be read.
bool CollectBackup(Backup& out, std::string& error);

struct RestorePlan {
  std::vector<Backup::File> writes;  // the files to write, merged
  std::vector<std::string> changes;  // what the restore changes, one line each, for people
  std::vector<std::string> ignored;  // files of the backup the game does not know, passed over
};

// What restoring `incoming` into the current engine's data folder would change. False and one
// line when a record of the backup does not read (then nothing is planned).
bool PlanRestore(const Backup& incoming, RestorePlan& plan, std::string& error);

// Writes the plan, all or nothing (see above). False and one line when it could not be kept;
// the folder is then as before or, once the pending file is kept, as after at the next start.
bool ApplyRestore(const RestorePlan& plan, std::string& error);

// Completes a restore cut short: run at start-up, before any record is read.
void FinishPendingRestore();

}  // namespace bq
