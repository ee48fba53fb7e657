#pragma once
// Files on the local disk: the persistent data folder and whole-file text access. Paths are plain
// strings as the OS takes them (relative ones resolve against the working directory). Text is read
// and written as bytes, with no newline translation. Not thread-safe: one main thread.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace bq {

// Outcome of a file operation. On failure, error names the path and the reason, e.g.
// "cannot write /home/a/save.json: No space left on device".
struct FileResult {
  bool ok = true;
  std::string error;
  int code = 0;  // the system's errno of a failure, when it came from one
  explicit operator bool() const { return ok; }
};

namespace Files {
// The reason of a failure as the system gives it ("No space left on device"), without the path.
std::string Reason(const FileResult& r);
// True for a write that failed for want of room: a full disk, a used-up quota, a file-size limit.
// Room can come back while the game runs; other failures (a read-only disk, no permission) stay.
bool NoRoom(const FileResult& r);
// Makes a write past the process's file-size limit fail with EFBIG, as a full disk fails, instead
// of killing the process (SIGXFSZ). Called once by a program that writes its data folder.
void FailWritesPastTheSizeLimit();
// The current engine's data folder (its Storage, see storage.h) becomes a DiskStorage of dir; an empty
// dir is the default folder, read afresh. With no engine it is refused with an error line.
void SetPersistentDataPath(std::string dir);
// Where the current engine's data folder is (Storage::location); with no engine, the default folder.
// The folder may not exist yet (see EnsureDirectory).
const std::string& persistentDataPath();
// The default data folder: $XDG_DATA_HOME/bramblequay when that is an absolute path, else
// $HOME/.local/share/bramblequay.
std::string DefaultDataFolder();
// What a file of this mode is, for messages: "a regular file", "a folder", "a named pipe",
// "a character device", "a block device", "a socket", "a symbolic link".
const char* KindOf(mode_t mode);
// Creates dir and any missing parents; succeeds when it already is a folder. A symbolic link that
// leads nowhere is named as such in the reason.
FileResult EnsureDirectory(const std::string& dir);
// True when something (file or folder) exists at path.
bool Exists(const std::string& path);
// The most ReadText reads unless told otherwise.
inline constexpr size_t kDefaultReadLimit = 64u * 1024 * 1024;
// Reads the whole file into out; out is left empty on failure. Only a regular file of at most
// maxBytes is read: anything else (a pipe, a device, a folder) fails without blocking or reading.
FileResult ReadText(const std::string& path, std::string& out, size_t maxBytes = kDefaultReadLimit);
// Replaces path with text so that a crash or full disk leaves either the old or the new file whole:
// writes a temporary file beside it, syncs it and renames it over path. On failure the old file is
// untouched and no temporary file is left. The folder must exist. When path is a symbolic link, the
// file it leads to is the one replaced, in that file's own folder, and the link stays.
// With syncLater, the disk is not waited for: the call returns once the rename is done (the new
// file is whole for every process from then on, and stays so when this one is killed, as the
// system holds it) and hands the replaced file's path to syncLater, which syncs the file and its
// folder to the disk afterwards, off the caller's time.
FileResult WriteTextAtomic(const std::string& path, std::string_view text,
                           const std::function<void(const std::string& file)>& syncLater = {});
// Removes the temporary files that WriteTextAtomic left beside path (or beside the file a link at
// path leads to) when its process was killed mid-write: those of this process and of processes no
// longer running. Returns how many it removed.
int RemoveStaleTemporaries(const std::string& path);
// The same for every file of a folder: removes each <name>.tmp<pid>.<n> whose process is gone.
int RemoveStaleTemporariesIn(const std::string& folder);
// Removes the file; succeeds when there is nothing to remove.
FileResult Delete(const std::string& path);
// Renames from to to, replacing to; both must be on the same file system.
FileResult Move(const std::string& from, const std::string& to);
// Appends line and a newline, creating the file if needed (one record of a JSON-lines log). The
// line goes out whole or not at all: a write cut short is taken back, so the next line never joins
// a half one. With rotateAt > 0, a file that the line would take past rotateAt bytes is first
// renamed to path + ".1" (replacing an older one), and the line starts a new file. Anything at path
// but a regular file (a pipe, a device, after links) is refused without being opened for writing.
FileResult AppendLine(const std::string& path, std::string_view line, size_t rotateAt = 0);
}  // namespace Files

namespace Files::detail {
// The system calls WriteTextAtomic and AppendLine write and rename with. A
// test can swap them to play a full disk or a failed rename
// (tests/support/file_faults.h).
struct AtomicWriteCalls {
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*rename)(const char* from, const char* to);
};
AtomicWriteCalls& atomicWriteCalls();
}  // namespace Files::detail

}  // namespace bq
