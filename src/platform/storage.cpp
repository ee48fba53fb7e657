#include "platform/storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace bq {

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

std::string Storage::PathOf(std::string_view name) const {
  std::string p = location();
  if (!name.empty()) p.append("/").append(name);
  return p;
}

FileResult Storage::Refused(std::string_view what, const std::string& name) const {
  return {false, std::string(what) + " \"" + name + "\" in " + location() +
                     ": not a file name inside the data folder"};
}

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
  out.clear();
  if (!IsStorageName(name)) return Refused("cannot read", name);
  return DoRead(name, out, maxBytes);
}

FileResult Storage::Replace(const std::string& name, std::string_view text) {
  if (!IsStorageName(name)) return Refused("cannot write", name);
  return Changed(DoReplace(name, text));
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
  std::sort(names.begin(), names.end());
  return names;
}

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
  if (lockFd_ >= 0) ::close(lockFd_);  // the lock goes with its descriptor
}

void DiskStorage::Flush() {
  if (!syncer_) return;
  syncer_->Wait();
  for (const std::string& why : syncer_->TakeTrouble()) Log::Warning(why);
}

FileResult DiskStorage::Claim() {
  if (lockFd_ >= 0) return {};
  const std::string path = PathOf(kLockName);
  // Opening an existing lock file changes nothing in it; only the holder writes its number there.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return {false, "cannot lock " + path + ": " + std::strerror(errno)};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    char pid[32] = {};
    const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    if (err != EWOULDBLOCK) return {false, "cannot lock " + path + ": " + std::strerror(err)};
    const long holder = n > 0 ? std::strtol(pid, nullptr, 10) : 0;
    return {false, folder_ + " is in use by another process" +
                       (holder > 0 ? " (" + std::to_string(holder) + ")" : std::string()) +
                       ", which holds " + path + "; close that one first"};
  }
  const std::string mine = std::to_string(::getpid()) + "\n";
  // The number is only for the message of a process refused; the lock holds without it.
  const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, mine.data(), mine.size(), 0) == static_cast<ssize_t>(mine.size());
  if (!noted) Log::Warning("cannot write this process's number into " + path + ": " + std::strerror(errno));
  lockFd_ = fd;
  return {};
}

FileResult DiskStorage::Inside(const std::string& name) const {
  const size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return {};  // the folder's own files may be links (the save's is)
  const std::string file = PathOf(name);
  struct stat st;
  if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return {false, "cannot write " + file + ": it is a symbolic link, and files under " + name.substr(0, slash) +
                       "/ are written only inside the data folder"};
  char root[PATH_MAX], sub[PATH_MAX];
  const std::string folder = PathOf(name.substr(0, slash));
  if (!::realpath(folder_.c_str(), root) || !::realpath(folder.c_str(), sub))
    return {false, "cannot write " + file + ": " + std::strerror(errno)};
  const std::string r = root, s = sub;
  if (s.compare(0, r.size(), r) != 0 || (s.size() > r.size() && s[r.size()] != '/'))
    return {false, "cannot write " + file + ": " + folder + " leads outside the data folder (to " + s + ")"};
  return {};
}

FileResult DiskStorage::DoPrepare(const std::string& folder) { return Files::EnsureDirectory(PathOf(folder)); }
bool DiskStorage::DoExists(const std::string& name) { return Files::Exists(PathOf(name)); }
FileResult DiskStorage::DoRead(const std::string& name, std::string& out, size_t maxBytes) {
  return Files::ReadText(PathOf(name), out, maxBytes);
}
FileResult DiskStorage::DoReplace(const std::string& name, std::string_view text) {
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
  return Files::AppendLine(PathOf(name), line, rotateAt);
}
FileResult DiskStorage::DoRemove(const std::string& name) { return Files::Delete(PathOf(name)); }
FileResult DiskStorage::DoRename(const std::string& from, const std::string& to) {
  if (FileResult r = Inside(to); !r) return r;
  return Files::Move(PathOf(from), PathOf(to));
}
int DiskStorage::DoTidy(const std::string& name) { return Files::RemoveStaleTemporaries(PathOf(name)); }
int DiskStorage::DoTidyFolder(const std::string& folder) { return Files::RemoveStaleTemporariesIn(PathOf(folder)); }

std::vector<std::string> DiskStorage::DoList(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st;
    // Regular files only, links followed, as ReadText takes them.
    if (::stat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(it->path().filename().string());
  }
  return names;
}

}  // namespace bq
