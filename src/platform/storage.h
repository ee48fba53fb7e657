#pragma once
// The persistent data folder, as one engine sees it (Engine::storage). Files
// are named relative to the folder ("bramblequay.dat", "levels/Heart.txt");
// a name that is empty, absolute or has a "." or ".." part is refused, so no
// name reaches outside the folder. Results and messages are those of files.h:
// a failure names the file's full place (PathOf) and the reason.
//
// An engine keeps its folder in memory (MemoryStorage) until the program's
// runner gives it another; the desktop's back end, DiskStorage, is the files.h
// code on a folder of the local disk. A back end that keeps the folder somewhere else implements the
// protected Do* calls; the public calls check names and, after every change
// that succeeded, run onChanged (a browser front end that mirrors the folder
// into its own storage syncs there). Main thread only.
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace bq {

class Storage {
 public:
  virtual ~Storage() = default;

  // Where the folder is, as a path for messages and for code that reads a file by path.
  virtual const std::string& location() const = 0;
  // location() + "/" + name.
  std::string PathOf(std::string_view name) const;

  // Creates the folder (or its sub-folder) when missing; fails when it cannot be used.
  FileResult Prepare(const std::string& folder = "");
  bool Exists(const std::string& name);
  // The whole file; only a regular file of at most maxBytes is read.
  FileResult Read(const std::string& name, std::string& out, size_t maxBytes = Files::kDefaultReadLimit);
  // Replaces the file atomically (the old file or the new one, never half of one); its folder must exist.
  FileResult Replace(const std::string& name, std::string_view text);
  // Appends line and a newline, whole or not at all; with rotateAt > 0 a file that the line would take
  // past rotateAt bytes is first renamed to name + ".1".
  FileResult Append(const std::string& name, std::string_view line, size_t rotateAt = 0);
  // Succeeds when there is nothing to remove.
  FileResult Remove(const std::string& name);
  // Renames from to to, replacing to.
  FileResult Rename(const std::string& from, const std::string& to);
  // The names of the regular files in a sub-folder ("" for the folder itself), sorted; none when missing.
  std::vector<std::string> List(const std::string& folder);
  // Removes what an interrupted Replace of name left behind; returns how many.
  int Tidy(const std::string& name);
  // Removes what interrupted Replaces of any file in a sub-folder ("" for the folder itself) left.
  int TidyFolder(const std::string& folder);

  // Takes the folder for this storage alone until it is destroyed or its process ends (a kill
  // included): a second process on the same folder is refused, with a reason naming the folder.
  // Writes nothing when refused. Back ends with nothing to share succeed.
  virtual FileResult Claim() { return {}; }

  // Why what the player did could not be kept, in words for the screen; empty when all of it was.
  // The game sets a reason per kind of record (what: "progress", "settings") when its write fails
  // and clears it ("") when one succeeds; a back end whose own store fails after the folder took
  // the change (a browser's) gives its reason through StoreTrouble.
  std::string Unkept() const;
  void SetUnkept(const std::string& what, std::string why);
  // The kind of a reason that is the folder's own (a disk found full at start-up): it goes with
  // the first whole file the folder takes (Replace), as then there is room again.
  static constexpr const char* kFolderKind = "folder";

  // Runs after every change that succeeded (Replace, Append, Remove, Rename, Tidy that removed some).
  std::function<void()> onChanged;

 protected:
  virtual FileResult DoPrepare(const std::string& folder) = 0;
  virtual bool DoExists(const std::string& name) = 0;
  virtual FileResult DoRead(const std::string& name, std::string& out, size_t maxBytes) = 0;
  virtual FileResult DoReplace(const std::string& name, std::string_view text) = 0;
  virtual FileResult DoAppend(const std::string& name, std::string_view line, size_t rotateAt) = 0;
  virtual FileResult DoRemove(const std::string& name) = 0;
  virtual FileResult DoRename(const std::string& from, const std::string& to) = 0;
  virtual std::vector<std::string> DoList(const std::string& folder) = 0;
  virtual int DoTidy(const std::string&) { return 0; }
  virtual int DoTidyFolder(const std::string&) { return 0; }
  virtual std::string StoreTrouble() const { return {}; }

 private:
  FileResult Refused(std::string_view what, const std::string& name) const;
  FileResult Changed(FileResult r);
  std::map<std::string, std::string> unkept_;  // kind of record -> why its last write failed
};

// A folder that lives as long as the storage, in memory: what an engine has
// until its runner installs another, so a world made in a test or a tool never
// writes on the machine. It behaves as a folder of the disk does: the folder
// and its sub-folders exist once prepared, a file is written only into a
// folder that exists, renames replace. Its location is "(memory)".
class MemoryStorage : public Storage {
 public:
  const std::string& location() const override { return location_; }

 protected:
  FileResult DoPrepare(const std::string& folder) override;
  bool DoExists(const std::string& name) override;
  FileResult DoRead(const std::string& name, std::string& out, size_t maxBytes) override;
  FileResult DoReplace(const std::string& name, std::string_view text) override;
  FileResult DoAppend(const std::string& name, std::string_view line, size_t rotateAt) override;
  FileResult DoRemove(const std::string& name) override;
  FileResult DoRename(const std::string& from, const std::string& to) override;
  std::vector<std::string> DoList(const std::string& folder) override;

 private:
  // Fails, naming what and name, when name's folder has not been prepared.
  FileResult InFolder(std::string_view what, const std::string& name) const;
  std::string location_ = "(memory)";
  std::map<std::string, std::string> files_;  // name -> bytes
  std::set<std::string> folders_;             // "" once the folder itself is prepared
};

// True for a name Storage takes: relative, non-empty parts, none "." or "..".
bool IsStorageName(std::string_view name);

// A folder of the local disk (files.h). An empty folder is the default one:
// $XDG_DATA_HOME/bramblequay when that is an absolute path, else
// $HOME/.local/share/bramblequay, read when the storage is made.
// A file in a sub-folder ("levels/a.txt") is written only inside the folder:
// when it, or its sub-folder, leads outside through a symbolic link, the write
// is refused.
//
// Claim holds an advisory lock (flock) on ".lock" in the folder, which also
// names the holder ("<pid> <host> <start>": its process number, machine and
// start time). Where the file system has no flock (some network and container
// file systems), the file alone is the lock: it is made only where none is,
// and taken over only when the process it names is gone (on this machine:
// another machine's holder is taken for alive); it is removed when the
// storage goes. Either way the lock survives its folder: before every change,
// a folder (or lock file) deleted or replaced since is noticed; the lock is
// taken again on the folder as it is now (made again when missing), and when
// another game holds that one, the change is refused and nothing more is
// written there until the folder is free again.
//
// Replace never waits for the disk: the file is renamed into place before it
// returns, so a kill of the process keeps the new file whole (the system
// holds it), and a thread of the storage's own syncs it and its folder to the
// disk within a tenth of a second, a burst of replaces of one file once, and
// lets go of the file each replace put aside (freeing one whose bytes are
// still on their way to the disk waits for them). Waiting in Replace would
// hold the game's frame for each write (milliseconds on a busy disk); what is
// left is that tenth of a second in which a power cut, unlike a kill, may find
// an older file. The storage's end waits for the syncs.
class DiskStorage : public Storage {
 public:
  explicit DiskStorage(std::string folder = "");
  ~DiskStorage() override;  // syncs what is left to the disk first
  DiskStorage(const DiskStorage&) = delete;
  DiskStorage& operator=(const DiskStorage&) = delete;
  const std::string& location() const override { return folder_; }
  FileResult Claim() override;
  // The name of the lock file Claim holds.
  static constexpr const char* kLockName = ".lock";
  // Waits until every file replaced so far, and its folder, is synced to the disk.
  void Flush();

 protected:
  FileResult DoPrepare(const std::string& folder) override;
  bool DoExists(const std::string& name) override;
  FileResult DoRead(const std::string& name, std::string& out, size_t maxBytes) override;
  FileResult DoReplace(const std::string& name, std::string_view text) override;
  FileResult DoAppend(const std::string& name, std::string_view line, size_t rotateAt) override;
  FileResult DoRemove(const std::string& name) override;
  FileResult DoRename(const std::string& from, const std::string& to) override;
  std::vector<std::string> DoList(const std::string& folder) override;
  int DoTidy(const std::string& name) override;
  int DoTidyFolder(const std::string& folder) override;

 private:
  struct FileId {
    unsigned long long device = 0, inode = 0;
    bool operator==(const FileId&) const = default;
  };
  // Fails when name's file or its sub-folder leads outside the folder.
  FileResult Inside(const std::string& name) const;
  // Takes the lock on the folder as it is now: flock, or the lock file alone where there is none.
  FileResult TakeLock();
  FileResult TakeLockFile();
  // Keeps lockFd and the folder open as what is held.
  void Held(int lockFd, bool fileOnly);
  // Before a change once claimed: the folder and its lock are still the ones held, or held again.
  FileResult Hold();
  std::string folder_;
  bool claimed_ = false;
  int lockFd_ = -1;            // the lock file, flocked unless lockFileOnly_
  int folderFd_ = -1;          // the folder it is in
  bool lockFileOnly_ = false;  // the file alone is the lock (no flock here); removed at the end
  FileId folderId_, lockId_;   // what is held
  class Syncer;
  std::unique_ptr<Syncer> syncer_;  // made at the first Replace
};

namespace detail {
// The flock call Claim makes; a test swaps it to play a file system without one.
int (*&flockCall())(int fd, int operation);
}  // namespace detail

}  // namespace bq
