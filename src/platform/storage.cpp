#include "platform/storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace bq {

// Walks the parts between slashes: "levels/Heart.txt" gives "levels", then "Heart.txt". The loop
// runs while start <= size so that a trailing slash is caught: for "a/" start ends at 2, the size,
// and the empty last part is refused.
bool IsStorageName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// An empty name gives the folder itself, without a trailing slash.
std::string Storage::PathOf(std::string_view name) const {
  std::string p = location();
  if (!name.empty()) p.append("/").append(name);
  return p;
}

FileResult Storage::Refused(std::string_view what, const std::string& name) const {
  return {false, std::string(what) + " \"" + name + "\" in " + location() +
                     ": not a file name inside the data folder"};
}

// onChanged runs before the caller gets its result. A callback that changes this same storage
// would be called again from inside itself.
FileResult Storage::Changed(FileResult r) {
  if (r && onChanged) onChanged();
  return r;
}

FileResult Storage::Prepare(const std::string& folder) {
  if (!folder.empty() && !IsStorageName(folder)) return Refused("cannot create folder", folder);
  return DoPrepare(folder);
}

bool Storage::Exists(const std::string& name) { return IsStorageName(name) && DoExists(name); }

FileResult Storage::Read(const std::string& name, std::string& out, size_t maxBytes) {
  // Cleared before the name check, so a refused read does not leave the caller's earlier text in
  // out.
  out.clear();
  if (!IsStorageName(name)) return Refused("cannot read", name);
  return DoRead(name, out, maxBytes);
}

FileResult Storage::Replace(const std::string& name, std::string_view text) {
  if (!IsStorageName(name)) return Refused("cannot write", name);
  FileResult r = DoReplace(name, text);
  if (r) unkept_.erase(kFolderKind);
  return Changed(std::move(r));
}

FileResult Storage::Append(const std::string& name, std::string_view line, size_t rotateAt) {
  if (!IsStorageName(name)) return Refused("cannot append to", name);
  return Changed(DoAppend(name, line, rotateAt));
}

FileResult Storage::Remove(const std::string& name) {
  if (!IsStorageName(name)) return Refused("cannot delete", name);
  return Changed(DoRemove(name));
}

FileResult Storage::Rename(const std::string& from, const std::string& to) {
  if (!IsStorageName(from)) return Refused("cannot move", from);
  if (!IsStorageName(to)) return Refused("cannot move", to);
  return Changed(DoRename(from, to));
}

std::vector<std::string> Storage::List(const std::string& folder) {
  if (!folder.empty() && !IsStorageName(folder)) return {};
  std::vector<std::string> names = DoList(folder);
  // Directory order is unspecified, so the sort is what makes the list the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

// Reasons are taken in the map's key order, so "progress" is reported before "settings"; the back
// end's own trouble shows only when no record has a reason.
std::string Storage::Unkept() const {
  for (const auto& [what, why] : unkept_)
    if (!why.empty()) return why;
  return StoreTrouble();
}

void Storage::SetUnkept(const std::string& what, std::string why) {
  if (why.empty())
    unkept_.erase(what);
  else
    unkept_[what] = std::move(why);
}

int Storage::TidyFolder(const std::string& folder) {
  if (!folder.empty() && !IsStorageName(folder)) return 0;
  const int removed = DoTidyFolder(folder);
  // One call for the whole batch, and none when nothing was removed.
  if (removed > 0 && onChanged) onChanged();
  return removed;
}

int Storage::Tidy(const std::string& name) {
  if (!IsStorageName(name)) return 0;
  const int removed = DoTidy(name);
  if (removed > 0 && onChanged) onChanged();
  return removed;
}

// ---------------------------------------------------------------------------

namespace {
std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}
}  // namespace

FileResult MemoryStorage::InFolder(std::string_view what, const std::string& name) const {
  if (folders_.count(FolderOf(name))) return {};
  return {false, std::string(what) + " " + PathOf(name) + ": " + std::strerror(ENOENT)};
}

FileResult MemoryStorage::DoPrepare(const std::string& folder) {
  // Its parents too, as a folder of the disk is made with them.
  folders_.insert("");
  for (size_t at = folder.find('/'); at != std::string::npos; at = folder.find('/', at + 1))
    folders_.insert(folder.substr(0, at));
  if (files_.count(folder)) return {false, "cannot create folder " + PathOf(folder) + ": " + std::strerror(ENOTDIR)};
  folders_.insert(folder);
  return {};
}

bool MemoryStorage::DoExists(const std::string& name) { return files_.count(name) || folders_.count(name); }

FileResult MemoryStorage::DoRead(const std::string& name, std::string& out, size_t maxBytes) {
  const auto it = files_.find(name);
  if (it == files_.end())
    return {false, "cannot " + std::string(folders_.count(name) ? "read " : "open ") + PathOf(name) + ": " +
                       (folders_.count(name) ? "not a regular file (a folder)" : std::strerror(ENOENT))};
  if (it->second.size() > maxBytes)
    return {false, "cannot read " + PathOf(name) + ": larger than " + std::to_string(maxBytes) + " bytes"};
  out = it->second;
  return {};
}

FileResult MemoryStorage::DoReplace(const std::string& name, std::string_view text) {
  if (FileResult r = InFolder("cannot write", name); !r) return r;
  if (folders_.count(name)) return {false, "cannot replace " + PathOf(name) + ": " + std::strerror(EISDIR)};
  files_[name] = text;
  return {};
}

FileResult MemoryStorage::DoAppend(const std::string& name, std::string_view line, size_t rotateAt) {
  if (FileResult r = InFolder("cannot append to", name); !r) return r;
  if (folders_.count(name)) return {false, "cannot append to " + PathOf(name) + ": not a regular file (a folder)"};
  std::string& text = files_[name];
  if (rotateAt > 0 && !text.empty() && text.size() + line.size() + 1 > rotateAt) {
    files_[name + ".1"] = std::move(text);
    text.clear();
  }
  text.append(line).push_back('\n');
  return {};
}

FileResult MemoryStorage::DoRemove(const std::string& name) {
  files_.erase(name);
  return {};
}

FileResult MemoryStorage::DoRename(const std::string& from, const std::string& to) {
  const auto it = files_.find(from);
  if (it == files_.end() || !folders_.count(FolderOf(to)) || folders_.count(to))
    return {false, "cannot move " + PathOf(from) + " to " + PathOf(to) + ": " +
                       std::strerror(it == files_.end() || !folders_.count(FolderOf(to)) ? ENOENT : EISDIR)};
  std::string text = std::move(it->second);
  files_.erase(it);
  files_[to] = std::move(text);
  return {};
}

std::vector<std::string> MemoryStorage::DoList(const std::string& folder) {
  std::vector<std::string> names;
  const std::string prefix = folder.empty() ? "" : folder + "/";
  for (const auto& [name, text] : files_)
    if (name.compare(0, prefix.size(), prefix) == 0 && name.find('/', prefix.size()) == std::string::npos)
      names.push_back(name.substr(prefix.size()));
  return names;
}

// ---------------------------------------------------------------------------

int (*&detail::flockCall())(int, int) {
  static int (*call)(int, int) = ::flock;
  return call;
}

namespace {

// The process's start time in clock ticks since boot ("" when unknown): a number that is taken
// again by a new process cannot fool a holder's check, as the start time then differs.
std::string StartOf(long pid) {
  std::string stat;
  if (!Files::ReadText("/proc/" + std::to_string(pid) + "/stat", stat, 4096)) return {};
  const size_t close = stat.rfind(')');  // the command's name may hold spaces and parentheses
  if (close == std::string::npos) return {};
  size_t at = close + 2;  // field 3, the state; the start time is field 22
  for (int field = 3; field < 22; ++field) {
    const size_t space = stat.find(' ', at);
    if (space == std::string::npos) return {};
    at = space + 1;
  }
  if (at >= stat.size()) return {};
  return stat.substr(at, stat.find(' ', at) - at);
}

std::string HostName() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return "?";
  return host[0] ? host : "?";
}

// What a lock file says of its holder.
struct Holder {
  long pid = 0;
  std::string host, start;
  static Holder Of(const std::string& text) {
    Holder h;
    char* end = nullptr;
    h.pid = std::strtol(text.c_str(), &end, 10);
    std::string rest = end ? end : "";
    const size_t a = rest.find_first_not_of(' ');
    if (a != std::string::npos) {
      const size_t b = rest.find(' ', a);
      h.host = rest.substr(a, b == std::string::npos ? std::string::npos : b - a);
      if (b != std::string::npos) {
        h.start = rest.substr(b + 1);
        while (!h.start.empty() && (h.start.back() == '\n' || h.start.back() == ' ')) h.start.pop_back();
      }
    }
    return h;
  }
  // Gone for sure: on this machine, and no such process, or another one under its number.
  bool Gone() const {
    if (pid <= 0 || pid > INT_MAX) return true;
    if (!host.empty() && host != HostName()) return false;  // another machine's: it cannot be asked
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    const std::string now = StartOf(pid);
    return !start.empty() && !now.empty() && now != start;
  }
  std::string Named() const {
    return " (" + std::to_string(pid) + (!host.empty() && host != HostName() ? " on " + host : std::string()) + ")";
  }
};

std::string Me() { return std::to_string(::getpid()) + " " + HostName() + " " + StartOf(::getpid()) + "\n"; }

// Why a folder cannot be claimed: holder's lock on it.
FileResult InUse(const std::string& folder, const std::string& lock, const Holder& holder) {
  return {false, folder + " is in use by another process" + (holder.pid > 0 ? holder.Named() : std::string()) +
                     ", which holds " + lock + "; close that one first"};
}

bool UnsupportedLock(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL; }

}  // namespace

// Syncs replaced files and then their folders to the disk, on a thread of its
// own, gathering what is replaced within kGather of the first into one round:
// a file replaced many times in it is synced once, and the game's renames
// meet few of the journal's commits that each sync forces (a rename waits for
// one). Flush and the end do not wait for the round's time. Its failures are
// only a weaker guarantee (the files are in place already): they are kept for
// the storage's thread to log, as the log is that thread's.
class DiskStorage::Syncer {
 public:
  Syncer() : thread_([this] { Run(); }) {}
  ~Syncer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();  // after the last syncs: Run drains the queue before it ends
  }
  void Queue(const std::string& file) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      files_.insert(file);
    }
    wake_.notify_one();
  }
  // Closes fd on this thread, in its next round; false (and fd still open) when kMaxHeld wait
  // already, so that a burst of writes never runs the process out of descriptors.
  bool Release(int fd) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (released_.size() >= kMaxHeld) return false;
      released_.push_back(fd);
    }
    wake_.notify_one();
    return true;
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++hurry_;
    wake_.notify_one();
    done_.wait(lock, [this] { return files_.empty() && released_.empty() && !busy_; });
    --hurry_;
  }
  std::vector<std::string> TakeTrouble() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(trouble_, {});
  }

 private:
  // 0, or why path could not be synced.
  static int Sync(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : errno;  // removed since: nothing left to sync
    const int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;  // some file systems cannot sync a folder
    ::close(fd);
    return err;
  }
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !files_.empty() || !released_.empty(); });
      if (files_.empty() && released_.empty()) break;  // stopped, with nothing left
      wake_.wait_for(lock, kGather, [this] { return stop_ || hurry_ > 0; });
      std::set<std::string> files = std::exchange(files_, {});
      std::vector<int> released = std::exchange(released_, {});
      busy_ = true;
      lock.unlock();
      std::set<std::string> folders;
      std::vector<std::string> failed;
      for (const std::string& f : files) {
        if (const int err = Sync(f, O_RDONLY)) failed.push_back("cannot sync " + f + " to the disk: " + std::strerror(err));
        const size_t slash = f.find_last_of('/');
        folders.insert(slash == std::string::npos ? "." : slash == 0 ? "/" : f.substr(0, slash));
      }
      for (const std::string& d : folders)
        if (const int err = Sync(d, O_RDONLY | O_DIRECTORY))
          failed.push_back("cannot sync folder " + d + " to the disk: " + std::strerror(err));
      for (int fd : released) ::close(fd);
      lock.lock();
      busy_ = false;
      trouble_.insert(trouble_.end(), failed.begin(), failed.end());
      if (files_.empty() && released_.empty()) done_.notify_all();
    }
    busy_ = false;
    done_.notify_all();
  }

  static constexpr std::chrono::milliseconds kGather{100};
  static constexpr size_t kMaxHeld = 16;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::set<std::string> files_;
  std::vector<int> released_;
  std::vector<std::string> trouble_;
  bool stop_ = false, busy_ = false;
  int hurry_ = 0;  // callers of Wait
  std::thread thread_;  // last: it starts once the rest is in place
};

DiskStorage::DiskStorage(std::string folder)
    : folder_(folder.empty() ? Files::DefaultDataFolder() : std::move(folder)) {}

DiskStorage::~DiskStorage() {
  syncer_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);  // a flock goes with its descriptor
  if (folderFd_ >= 0) ::close(folderFd_);
  if (lockFileOnly_) {
    // Only the file this storage made: one taken over since (its folder replaced) is another's.
    struct stat st;
    const std::string path = PathOf(kLockName);
    if (::lstat(path.c_str(), &st) == 0 && FileId{st.st_dev, st.st_ino} == lockId_) ::unlink(path.c_str());
  }
}

void DiskStorage::Flush() {
  if (!syncer_) return;
  syncer_->Wait();
  for (const std::string& why : syncer_->TakeTrouble()) Log::Warning(why);
}

FileResult DiskStorage::Claim() {
  if (claimed_) return {};
  FileResult r = TakeLock();
  claimed_ = r.ok;
  return r;
}

FileResult DiskStorage::TakeLock() {
  const std::string path = PathOf(kLockName);
  // Never a pipe or a device (opening one may wait or act), nor a link leading elsewhere.
  struct stat st;
  const bool existed = ::lstat(path.c_str(), &st) == 0;
  if (existed && !S_ISREG(st.st_mode))
    return {false, "cannot lock " + path + ": it is " + Files::KindOf(st.st_mode) +
                       ", not a regular file (remove it and start again)"};
  // Opening an existing lock file changes nothing in it; only the holder writes its name there.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return {false, "cannot lock " + path + ": " + std::strerror(errno), errno};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {false, "cannot lock " + path + ": not a regular file (remove it and start again)"};
  }
  if (detail::flockCall()(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    char text[256] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    if (UnsupportedLock(err)) {
      if (!existed) ::unlink(path.c_str());  // made empty just now: the file alone must be made whole
      return TakeLockFile();
    }
    if (err != EWOULDBLOCK) return {false, "cannot lock " + path + ": " + std::strerror(err), err};
    return InUse(folder_, path, Holder::Of(n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string()));
  }
  const std::string mine = Me();
  // The name is only for the message of a process refused; the lock holds without it.
  const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, mine.data(), mine.size(), 0) == static_cast<ssize_t>(mine.size());
  if (!noted) Log::Warning("cannot write this process's number into " + path + ": " + std::strerror(errno));
  Held(fd, false);
  return {};
}

void DiskStorage::Held(int lockFd, bool fileOnly) {
  // Both stay open while held: a file or folder still open keeps its inode, so one made in its place
  // later never looks the same to Hold.
  const int folderFd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat folder = {}, lock = {};
  // A folder that cannot be opened for reading is known by its numbers alone.
  if (folderFd >= 0 ? ::fstat(folderFd, &folder) != 0 : ::stat(folder_.c_str(), &folder) != 0) folder = {};
  if (::fstat(lockFd, &lock) != 0) lock = {};
  if (lockFd_ >= 0) ::close(lockFd_);
  if (folderFd_ >= 0) ::close(folderFd_);
  lockFd_ = lockFd;
  folderFd_ = folderFd;
  lockFileOnly_ = fileOnly;
  folderId_ = {folder.st_dev, folder.st_ino};
  lockId_ = {lock.st_dev, lock.st_ino};
}

FileResult DiskStorage::TakeLockFile() {
  const std::string path = PathOf(kLockName);
  const std::string mine = Me();
  for (int tries = 0; tries < 4; ++tries) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      if (::write(fd, mine.data(), mine.size()) != static_cast<ssize_t>(mine.size()) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return {false, "cannot lock " + path + ": " + std::strerror(err), err};
      }
      Held(fd, true);
      return {};
    }
    if (errno != EEXIST) return {false, "cannot lock " + path + ": " + std::strerror(errno), errno};
    std::string said;
    if (!Files::ReadText(path, said, 4096)) continue;  // gone meanwhile: try again
    const Holder holder = Holder::Of(said);
    // A file still being written names nobody yet; one left empty by a kill is old.
    struct stat st;
    const bool fresh = said.empty() && ::stat(path.c_str(), &st) == 0 && st.st_mtime + 10 > ::time(nullptr);
    if (fresh || (!said.empty() && !holder.Gone())) return InUse(folder_, path, holder);
    // Its holder is gone. Moved aside under a name of our own first, so that two games taking it
    // over at once never remove the lock the other has just made.
    const std::string aside = path + ".gone" + std::to_string(::getpid());
    if (::rename(path.c_str(), aside.c_str()) != 0) {
      if (errno == ENOENT) continue;
      return {false, "cannot take over " + path + ": " + std::strerror(errno), errno};
    }
    std::string moved;
    Files::ReadText(aside, moved, 4096);
    if (moved != said) {
      // Another game took it over first: its lock goes back.
      ::rename(aside.c_str(), path.c_str());
      return InUse(folder_, path, Holder::Of(moved));
    }
    ::unlink(aside.c_str());
  }
  return {false, "cannot lock " + path + ": other games keep taking it; close them first"};
}

FileResult DiskStorage::Hold() {
  if (!claimed_) return {};
  const std::string path = PathOf(kLockName);
  struct stat folder, lock;
  const bool folderThere = ::stat(folder_.c_str(), &folder) == 0;
  if (folderThere && FileId{folder.st_dev, folder.st_ino} == folderId_ && ::lstat(path.c_str(), &lock) == 0 &&
      FileId{lock.st_dev, lock.st_ino} == lockId_)
    return {};  // both still the ones held open, so not new ones under the same numbers
  // Deleted or replaced under the game: held again as it is now, or written no more.
  const std::string what = !folderThere ? "was deleted" : FileId{folder.st_dev, folder.st_ino} == folderId_
                                                               ? "lost its lock file"
                                                               : "was replaced";
  FileResult r = Files::EnsureDirectory(folder_);
  if (r) r = TakeLock();
  if (!r) return {false, "cannot write in " + folder_ + ": it " + what + " while this game ran, and " + r.error, r.code};
  Log::Warning(folder_ + " " + what + " while the game ran; the game holds it again and keeps its progress there");
  return {};
}

FileResult DiskStorage::Inside(const std::string& name) const {
  const size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return {};  // the folder's own files may be links (the save's is)
  const std::string file = PathOf(name);
  struct stat st;
  // lstat looks at the link itself rather than at what it points to. A file that does not exist
  // yet fails lstat and passes, so new files can be created.
  if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return {false, "cannot write " + file + ": it is a symbolic link, and files under " + name.substr(0, slash) +
                       "/ are written only inside the data folder"};
  char root[PATH_MAX], sub[PATH_MAX];
  const std::string folder = PathOf(name.substr(0, slash));
  // realpath resolves the links in both paths and needs both to exist, so a missing sub-folder
  // fails here.
  if (!::realpath(folder_.c_str(), root) || !::realpath(folder.c_str(), sub))
    return {false, "cannot write " + file + ": " + std::strerror(errno)};
  const std::string r = root, s = sub;
  // The prefix alone is not enough: with the root /data/bq, /data/bq2 starts the same but has '2'
  // where a slash must follow, and is refused. /data/bq/levels passes, as does the root itself.
  if (s.compare(0, r.size(), r) != 0 || (s.size() > r.size() && s[r.size()] != '/'))
    return {false, "cannot write " + file + ": " + folder + " leads outside the data folder (to " + s + ")"};
  return {};
}

FileResult DiskStorage::DoPrepare(const std::string& folder) {
  if (FileResult r = Hold(); !r) return r;
  return Files::EnsureDirectory(PathOf(folder));
}
bool DiskStorage::DoExists(const std::string& name) { return Files::Exists(PathOf(name)); }
FileResult DiskStorage::DoRead(const std::string& name, std::string& out, size_t maxBytes) {
  return Files::ReadText(PathOf(name), out, maxBytes);
}
FileResult DiskStorage::DoReplace(const std::string& name, std::string_view text) {
  if (FileResult r = Hold(); !r) return r;
  if (FileResult r = Inside(name); !r) return r;
#ifdef __EMSCRIPTEN__
  return Files::WriteTextAtomic(PathOf(name), text);  // no threads there: the sync waits
#else
  if (!syncer_) syncer_ = std::make_unique<Syncer>();
  for (const std::string& why : syncer_->TakeTrouble()) Log::Warning(why);
  // The file replaced is let go on the syncer's thread: the last reference to a file whose
  // bytes are still on their way to the disk waits for them, and the rename would hold it.
  const int previous = ::open(PathOf(name).c_str(), O_PATH | O_CLOEXEC);
  FileResult r = Files::WriteTextAtomic(PathOf(name), text, [this](const std::string& file) { syncer_->Queue(file); });
  if (previous >= 0 && !syncer_->Release(previous)) ::close(previous);
  return r;
#endif
}
FileResult DiskStorage::DoAppend(const std::string& name, std::string_view line, size_t rotateAt) {
  if (FileResult r = Hold(); !r) return r;
  return Files::AppendLine(PathOf(name), line, rotateAt);
}
FileResult DiskStorage::DoRemove(const std::string& name) {
  if (FileResult r = Hold(); !r) return r;
  return Files::Delete(PathOf(name));
}
FileResult DiskStorage::DoRename(const std::string& from, const std::string& to) {
  if (FileResult r = Hold(); !r) return r;
  if (FileResult r = Inside(to); !r) return r;
  return Files::Move(PathOf(from), PathOf(to));
}
int DiskStorage::DoTidy(const std::string& name) { return Hold() ? Files::RemoveStaleTemporaries(PathOf(name)) : 0; }
int DiskStorage::DoTidyFolder(const std::string& folder) {
  return Hold() ? Files::RemoveStaleTemporariesIn(PathOf(folder)) : 0;
}

std::vector<std::string> DiskStorage::DoList(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Errors go to ec instead of being thrown: a missing folder gives an empty list, and a failure
  // midway ends the loop with the names found so far.
  for (std::filesystem::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st;
    // Regular files only, links followed, as ReadText takes them.
    if (::stat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(it->path().filename().string());
  }
  return names;
}

}  // namespace bq
