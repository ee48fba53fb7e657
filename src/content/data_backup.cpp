/*
 * Gathers the player's saved files into one backup and merges such a backup into what a device
 * already holds. Planning and writing are separate steps: PlanRestore only reads, and yields the
 * files to write, lines that tell the player what changes, and names it does not know;
 * ApplyRestore then writes them. A copy of all the writes is stored first as a pending file and
 * removed last, so FinishPendingRestore can complete a restore that was cut short. It has to run
 * at start-up for that. The merge leans towards keeping progress: the higher level, the larger
 * coin count, the better time.
 */
#include "content/data_backup.h"

#include <algorithm>
#include <map>
#include <set>

#include "content/imported_levels.h"
#include "content/shared_level.h"
#include "import/picture_import.h"
#include "game/gallery_record.h"
#include "game/game_manager.h"
#include "game/level_progress.h"
#include "game/player_data.h"
#include "game/settings.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/storage.h"
#include "ui/bead_editor.h"

namespace bq {

namespace {

constexpr const char* kSettingsFile = "settings.json";

// The slash test limits the pattern to names at the top of the storage; without it a path that
// merely begins with the prefix and ends in .json would match.
bool IsHalfWayRecord(const std::string& name) {
  return name == LevelProgress::kFileName ||
         (name.starts_with(LevelProgress::kPicturePrefix) && name.ends_with(".json") && name.find('/') == std::string::npos);
}

// Accepts a name only if LevelFileName leaves its stem unchanged, so a name from a backup cannot
// bring in a spelling the game would not give a file itself. The 4 is the length of ".txt"; the
// folder part ends in a slash and so cannot overlap it, which keeps the subtraction from going
// below zero.
bool IsPictureFile(const std::string& name) {
  const std::string folder = std::string(kImportedLevelsFolder) + "/";
  if (!name.starts_with(folder) || !name.ends_with(".txt")) return false;
  const std::string stem = name.substr(folder.size(), name.size() - folder.size() - 4);
  return !stem.empty() && LevelFileName(stem) == stem;
}

// Needs a name that IsPictureFile accepted. The 5 is the slash plus ".txt": for "f/cat.txt" the
// slash is at 1, so 9 - 1 - 5 = 3 letters are taken from position 2, "cat".
std::string StemOf(const std::string& pictureFile) {
  const size_t slash = pictureFile.find('/');
  return pictureFile.substr(slash + 1, pictureFile.size() - slash - 5);
}

// Further on: more beads filled, then more time played.
bool FurtherOn(const LevelProgressRecord& a, const LevelProgressRecord& b) {
  // Both comparisons are strict, so two equal records are neither further on and the one already
  // on the device stays.
  if (a.filled.size() != b.filled.size()) return a.filled.size() > b.filled.size();
  return a.seconds > b.seconds;
}

std::string Plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

// `out` is assigned only once every file has been read; a single unreadable file fails the whole
// backup and leaves `out` as it was.
bool CollectBackup(Backup& out, std::string& error) {
  Storage& storage = Engine::current().storage();
  std::vector<std::string> names;
  for (const std::string& name : storage.List(""))
    if (name == GameManager::kFileName || name == kSettingsFile || name == GalleryRecord::kFileName || IsHalfWayRecord(name) ||
        name == BeadEditor::kDraftFile)
      names.push_back(name);
  // List gives names relative to the folder, so the folder is put back in front before the test
  // and in the stored name.
  for (const std::string& name : storage.List(kImportedLevelsFolder))
    if (IsPictureFile(std::string(kImportedLevelsFolder) + "/" + name)) names.push_back(std::string(kImportedLevelsFolder) + "/" + name);
  Backup backup;
  for (const std::string& name : names) {
    std::string bytes;
    if (FileResult r = storage.Read(name, bytes, kBackupMaxFileBytes); !r) {
      error = "cannot read " + storage.PathOf(name) + ": " + r.error;
      return false;
    }
    backup.files.push_back({name, std::move(bytes)});
  }
  out = std::move(backup);
  return true;
}

// Everything is built in `made` and moved to `plan` at the end, so a refusal half way leaves the
// caller's plan untouched. Nothing is written to storage here.
bool PlanRestore(const Backup& incoming, RestorePlan& plan, std::string& error) {
  Storage& storage = Engine::current().storage();
  RestorePlan made;
  // A file that exists but cannot be read counts as not being here.
  auto here = [&](const std::string& name, std::string& text) {
    return storage.Exists(name) && static_cast<bool>(storage.Read(name, text, kBackupMaxFileBytes));
  };
  // The pointers lead into `incoming`, which outlives them. If a name occurs twice in the backup,
  // the later entry wins.
  std::map<std::string, const std::string*> there;
  for (const auto& f : incoming.files) there[f.name] = &f.bytes;
  auto refuse = [&](const std::string& name, const std::string& why) {
    error = "the backup's " + name + " does not read (" + why + "): nothing was changed";
    return false;
  };

  // The save first: the merged level decides which rotation record is kept.
  PlayerData mine, theirs, merged;
  std::string text, why;
  const bool haveMine = here(GameManager::kFileName, text) && FromJson(text, mine, why);
  const bool haveTheirs = there.count(GameManager::kFileName) > 0;
  if (haveTheirs && !FromJson(*there[GameManager::kFileName], theirs, why)) return refuse(GameManager::kFileName, why);
  // Starting from this device's save keeps its own value for every field not merged below.
  merged = haveMine ? mine : theirs;
  if (haveTheirs) {
    // The larger value is taken, not the sum, so restoring the same backup twice adds nothing.
    // Level 4 with 100 coins here and level 2 with 250 in the backup give level 4 with 250.
    merged.level = std::max(mine.level, theirs.level);
    merged.coins = std::max(mine.coins, theirs.coins);
    // False means the guide is done, so it is enough that one of the two devices has finished it.
    merged.tutorial = haveMine ? mine.tutorial && theirs.tutorial : theirs.tutorial;
    auto addMissing = [](std::vector<int>& into, const std::vector<int>& from) {
      for (int id : from)
        if (std::find(into.begin(), into.end(), id) == into.end()) into.push_back(id);
    };
    addMissing(merged.unlockedCharacters, theirs.unlockedCharacters);
    addMissing(merged.unlockedWeapons, theirs.unlockedWeapons);
    // Comparing the written form leaves out a save the merge did not alter. Levels are stored from
    // 0 and shown from 1, hence the + 1 in the messages.
    if (!haveMine || ToJson(merged) != ToJson(mine)) {
      made.writes.push_back({GameManager::kFileName, ToJson(merged)});
      if (!haveMine) made.changes.push_back("progress: level " + std::to_string(merged.level + 1) + ", " +
                                            std::to_string(static_cast<long long>(merged.coins)) + " coins (from the backup)");
      if (haveMine && merged.level != mine.level)
        made.changes.push_back("level " + std::to_string(mine.level + 1) + " -> " + std::to_string(merged.level + 1));
      if (haveMine && merged.coins != mine.coins)
        made.changes.push_back("coins " + std::to_string(static_cast<long long>(mine.coins)) + " -> " +
                               std::to_string(static_cast<long long>(merged.coins)));
      if (haveMine && merged.unlockedCharacters != mine.unlockedCharacters) made.changes.push_back("characters owned on the other device added");
      if (haveMine && merged.tutorial != mine.tutorial) made.changes.push_back("the guide marked done, as on the other device");
    }
  }

  // Settings are not merged: a settings file on this device always stays. The backup's is parsed
  // only to check it, then written byte for byte.
  if (there.count(kSettingsFile) && !storage.Exists(kSettingsFile)) {
    Settings s;
    if (!FromJson(*there[kSettingsFile], s, why)) return refuse(kSettingsFile, why);
    made.writes.push_back({kSettingsFile, *there[kSettingsFile]});
    made.changes.push_back("settings taken from the backup");
  }

  if (there.count(GalleryRecord::kFileName)) {
    GalleryRecord mineG, theirsG;
    if (!FromJson(*there[GalleryRecord::kFileName], theirsG, why)) return refuse(GalleryRecord::kFileName, why);
    if (here(GalleryRecord::kFileName, text)) FromJson(text, mineG, why);
    GalleryRecord mergedG = mineG;
    size_t added = 0, faster = 0;
    // Each picture keeps its lower time and its earlier day, even if they come from different
    // devices: 90 on day 12 here and 75 on day 15 in the backup become 75 on day 12.
    for (const auto& [path, f] : theirsG.finished) {
      auto at = mergedG.finished.find(path);
      if (at == mergedG.finished.end()) {
        mergedG.finished[path] = f;
        ++added;
        continue;
      }
      if (f.bestTime < at->second.bestTime) at->second.bestTime = f.bestTime, ++faster;
      at->second.day = std::min(at->second.day, f.day);
    }
    // Taken before the insert, so that the growth in size gives the number of days added.
    const size_t days = mergedG.dailyDays.size();
    mergedG.dailyDays.insert(theirsG.dailyDays.begin(), theirsG.dailyDays.end());
    if (ToJson(mergedG) != ToJson(mineG)) {
      made.writes.push_back({GalleryRecord::kFileName, ToJson(mergedG)});
      if (added) made.changes.push_back("finishes: " + Plural(added, "picture", "pictures") + " added");
      if (faster) made.changes.push_back("best times: " + Plural(faster, "picture", "pictures") + " faster");
      if (mergedG.dailyDays.size() > days)
        made.changes.push_back("picture of the day: " + Plural(mergedG.dailyDays.size() - days, "day", "days") + " added");
    }
  }

  for (const auto& [name, bytes] : there) {
    if (!IsHalfWayRecord(name)) continue;
    LevelProgressRecord theirsR, mineR;
    if (!FromJson(*bytes, theirsR, why)) return refuse(name, why);
    const bool rotation = name == LevelProgress::kFileName;
    if (rotation && theirsR.level != merged.level) continue;  // a level the merged save has left behind
    // A rotation record here counts only if it belongs to the merged level. When the backup's save
    // is ahead, the local record is for a level now passed and gives way.
    const bool haveMineR = here(name, text) && FromJson(text, mineR, why) && (!rotation || mineR.level == merged.level);
    // Records with different grids cannot be compared by beads, so the local one stays. With the
    // same grid, 120 beads in the backup replace 100 here.
    if (haveMineR && (mineR.grid != theirsR.grid || !FurtherOn(theirsR, mineR))) continue;
    made.writes.push_back({name, *bytes});
    made.changes.push_back("half-way: " + theirsR.name + ", " + std::to_string(theirsR.filled.size()) + " of " +
                           std::to_string(theirsR.beads) + " beads (from the backup)");
  }

  // Pictures: each kept once, whatever its name; another picture of a taken name goes beside it.
  std::set<std::string> taken, texts;
  for (const std::string& n : ImportedLevelNames()) {
    taken.insert(n);
    // An unreadable picture still blocks its name, but cannot be recognised as a duplicate.
    if (here(std::string(kImportedLevelsFolder) + "/" + n + ".txt", text)) texts.insert(text);
  }
  size_t pictures = 0;
  // Tries base, base-2, base-3 and so on, cutting the base so that a suffixed name has at most 32
  // characters: a base of 32 keeps 30 before "-2". The result is marked as taken at once, so later
  // pictures in this plan cannot get it too.
  auto freeStem = [&](const std::string& base) {
    std::string stem = base;
    for (int i = 2; taken.count(stem); ++i) {
      std::string suffix = std::to_string(i);
      suffix.insert(suffix.begin(), '-');
      stem = base.substr(0, 32 - suffix.size()) + suffix;
    }
    taken.insert(stem);
    return stem;
  };
  for (const auto& [name, bytes] : there) {
    if (!IsPictureFile(name)) continue;
    if (texts.count(*bytes)) continue;
    const std::string stem = freeStem(StemOf(name));
    // Remembered so that the same picture under a second name in the backup is written once.
    texts.insert(*bytes);
    made.writes.push_back({std::string(kImportedLevelsFolder) + "/" + stem + ".txt", *bytes});
    ++pictures;
  }
  // The editor's unsaved picture: the draft here when there is none; beside this device's own
  // draft, kept as a picture of its own (when it has beads), so neither is lost.
  if (auto it = there.find(BeadEditor::kDraftFile); it != there.end()) {
    BeadSketch sketch;
    std::string draftName;
    if (!BeadSketch::FromDraftJson(*it->second, sketch, draftName, why)) return refuse(it->first, why);
    std::string myDraft;
    if (!here(BeadEditor::kDraftFile, myDraft)) {
      made.writes.push_back({BeadEditor::kDraftFile, *it->second});
      made.changes.push_back("an unsaved picture from the editor (from the backup)");
    } else if (myDraft != *it->second && sketch.Beads() > 0) {
      std::string unusable;
      std::string stem = LevelFileName(draftName, kLevelNameMaxLetters - 3);
      const SharedPicture picture = sketch.Picture(stem.empty() ? "draft" : stem, unusable);
      if (unusable.empty()) {
        // The free name is claimed only after the sketch has proved usable, so a failed one does
        // not use up a name.
        stem = freeStem(stem.empty() ? "draft" : stem);
        made.writes.push_back({std::string(kImportedLevelsFolder) + "/" + stem + ".txt", LevelTextOf(picture, stem)});
        ++pictures;
      }
    }
  }
  if (pictures) made.changes.push_back("pictures: " + Plural(pictures, "picture", "pictures") + " added");

  // Names of no known kind are reported to the caller and never written.
  for (const auto& [name, bytes] : there)
    if (name != GameManager::kFileName && name != kSettingsFile && name != GalleryRecord::kFileName && !IsHalfWayRecord(name) &&
        !IsPictureFile(name) && name != BeadEditor::kDraftFile)
      made.ignored.push_back(name);
  plan = std::move(made);
  return true;
}

namespace {

// Stops at the first failure and leaves the earlier files written. Running it again is harmless,
// since each file is replaced with its whole contents. A name with a folder has that folder
// prepared first.
bool WriteAll(const std::vector<Backup::File>& files, std::string& error) {
  Storage& storage = Engine::current().storage();
  for (const auto& f : files) {
    FileResult r = f.name.find('/') == std::string::npos ? FileResult{} : storage.Prepare(f.name.substr(0, f.name.find('/')));
    if (r) r = storage.Replace(f.name, f.bytes);
    if (!r) {
      error = "cannot write " + storage.PathOf(f.name) + ": " + r.error;
      return false;
    }
  }
  return true;
}

}  // namespace

// `error` must be empty on entry, because it is also how a failed encoding is recognised. The
// order matters: pending file, then the real files, then removal of the pending file.
bool ApplyRestore(const RestorePlan& plan, std::string& error) {
  if (plan.writes.empty()) return true;
  Storage& storage = Engine::current().storage();
  Backup pending;
  pending.files = plan.writes;
  const std::string bytes = EncodeBackup(pending, error);
  if (!error.empty()) return false;
  if (FileResult r = storage.Replace(kPendingRestoreFile, bytes); !r) {
    error = "cannot write " + storage.PathOf(kPendingRestoreFile) + ": " + r.error + " (nothing was changed)";
    return false;
  }
  if (!WriteAll(plan.writes, error)) return false;  // the pending file finishes it at the next start
  // Removed only after the last write; if it stayed, the next start would put these contents back
  // over newer progress.
  storage.Remove(kPendingRestoreFile);
  return true;
}

void FinishPendingRestore() {
  Storage& storage = Engine::current().storage();
  storage.Tidy(kPendingRestoreFile);
  if (!storage.Exists(kPendingRestoreFile)) return;
  std::string bytes, error;
  Backup pending;
  if (!storage.Read(kPendingRestoreFile, bytes, kBackupMaxBytes + 64) || !DecodeBackup(bytes, pending, error)) {
    // Only a whole pending file is ever in place (it is replaced atomically): this one was not ours.
    Log::Warning(storage.PathOf(kPendingRestoreFile) + " does not read (" + error + "); removed, nothing restored from it");
    storage.Remove(kPendingRestoreFile);
    return;
  }
  // On failure the pending file stays in place, which is what lets the next start try again. Files
  // written before the interruption are simply written once more.
  if (!WriteAll(pending.files, error)) {
    Log::Warning("the restore cut short could not be finished: " + error + "; it is tried again at the next start");
    return;
  }
  storage.Remove(kPendingRestoreFile);
  Log::Info("finished the restore that was cut short (" + std::to_string(pending.files.size()) + " files)");
}

}  // namespace bq
