#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/storage.h"

namespace bq {

namespace {

// Only makes temporary names unique within the process; no world state.
unsigned tempCounter = 0;

FileResult Failure(std::string_view what, const std::string& path, std::string_view reason) {
  FileResult r;
  r.ok = false;
  r.error.append(what).append(" ").append(path).append(": ").append(reason);
  return r;
}

FileResult Failure(std::string_view what, const std::string& path, int err) {
  FileResult r = Failure(what, path, std::strerror(err));
  r.code = err;
  return r;
}

std::string ComputeDefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored, as the XDG base directory rules say.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/bramblequay";
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) {
    const passwd* pw = getpwuid(getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : ".";
  }
  return std::string(home) + "/.local/share/bramblequay";
}

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes all of data, retrying short writes; false with errno set on failure.
bool WriteAll(int fd, std::string_view data, ssize_t (*write)(int, const void*, size_t) = ::write) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data.remove_prefix(size_t(n));
  }
  return true;
}

// The file that path ends in after following any symbolic links at its last component: path
// itself when it is no link, or when nothing is there yet. False with errno set on a loop or an
// unreadable link.
bool FollowLinks(const std::string& path, std::string& out) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = p;
      return true;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
    if (n < 0) return false;
    if (size_t(n) == sizeof target) {
      errno = ENAMETOOLONG;
      return false;
    }
    p = target[0] == '/' ? std::string(target, size_t(n)) : ParentFolder(p) + "/" + std::string(target, size_t(n));
  }
  errno = ELOOP;
  return false;
}

// "not a regular file (a named pipe)": what the file is, for a message.
std::string NotRegular(mode_t mode) { return std::string("not a regular file (") + Files::KindOf(mode) + ")"; }

FileResult TooLarge(const std::string& path, size_t maxBytes) {
  return Failure("cannot read", path, "larger than " + std::to_string(maxBytes) + " bytes");
}

}  // namespace

namespace Files {

std::string DefaultDataFolder() { return ComputeDefaultPath(); }

const char* KindOf(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a special file";
}

std::string Reason(const FileResult& r) {
  const size_t colon = r.error.rfind(": ");
  return colon == std::string::npos ? r.error : r.error.substr(colon + 2);
}

bool NoRoom(const FileResult& r) { return !r.ok && (r.code == ENOSPC || r.code == EDQUOT || r.code == EFBIG); }

void FailWritesPastTheSizeLimit() { ::signal(SIGXFSZ, SIG_IGN); }

void SetPersistentDataPath(std::string dir) {
  if (!Engine::exists()) {
    Log::Error("SetPersistentDataPath(\"" + dir + "\") with no engine: the data folder belongs to an engine; make one first");
    return;
  }
  Engine::current().SetStorage(std::make_unique<DiskStorage>(std::move(dir)));
}

const std::string& persistentDataPath() {
  if (Engine::exists()) return Engine::current().storage().location();
  // Read afresh each time: with no engine nothing is kept.
  static std::string scratch;
  scratch = ComputeDefaultPath();
  return scratch;
}

FileResult EnsureDirectory(const std::string& dir) {
  if (dir.empty()) return Failure("cannot create folder", "\"\"", "empty path");
  struct stat st;
  if (::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(dir.c_str(), &st) != 0) {
    const int err = errno;
    std::string target;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(dir.c_str(), buf, sizeof buf);
    if (n > 0) target.assign(buf, static_cast<size_t>(n));
    return Failure("cannot create folder", dir,
                   "it is a symbolic link to " + target + ", which " +
                       (err == ENOENT ? std::string("does not exist") : std::string("cannot be reached: ") + std::strerror(err)));
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Failure("cannot create folder", dir, ec.message());
  if (!std::filesystem::is_directory(dir, ec)) return Failure("cannot create folder", dir, ENOTDIR);
  return {};
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

FileResult ReadText(const std::string& path, std::string& out, size_t maxBytes) {
  out.clear();
  // Look before opening: opening a pipe waits for a writer, and opening a device may act on it.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Failure("cannot open", path, errno);
  if (!S_ISREG(st.st_mode)) return Failure("cannot read", path, NotRegular(st.st_mode));
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return TooLarge(path, maxBytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Failure("cannot open", path, errno);
  // Something else may have been put at path since the look.
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return Failure("cannot read", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Failure("cannot read", path, NotRegular(st.st_mode));
  }
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      out.clear();
      return Failure("cannot read", path, err);
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (out.size() + size_t(n) > maxBytes) {
      ::close(fd);
      out.clear();
      return TooLarge(path, maxBytes);
    }
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return {};
}

detail::AtomicWriteCalls& detail::atomicWriteCalls() {
  static AtomicWriteCalls calls{::write, ::rename};
  return calls;
}

FileResult WriteTextAtomic(const std::string& path, std::string_view text,
                           const std::function<void(const std::string& file)>& syncLater) {
  const detail::AtomicWriteCalls& sys = detail::atomicWriteCalls();
  // Renaming over a link would replace the link and leave the file it leads to stale.
  std::string target;
  if (!FollowLinks(path, target)) return Failure("cannot write", path, errno);
  if (target != path) {
    struct stat st;
    // Never put a file in place of a device or a folder that a link leads to.
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return Failure("cannot write", path, "it links to " + target + ", which is not a regular file");
  }
  // Same folder as the target so the rename stays on one file system and is atomic.
  const std::string temp =
      target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(++tempCounter);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Failure("cannot write", path, errno);

  auto abandon = [&](int err, std::string_view what) {
    ::unlink(temp.c_str());
    return Failure(what, path, err);
  };

  const bool written = WriteAll(fd, text, sys.write);
  if (!written || (!syncLater && ::fsync(fd) != 0)) {
    const int err = errno;
    ::close(fd);
    return abandon(err, "cannot write");
  }
  // close can report a deferred write error (e.g. on network file systems).
  if (::close(fd) != 0) return abandon(errno, "cannot write");

  if (sys.rename(temp.c_str(), target.c_str()) != 0) return abandon(errno, "cannot replace");
  if (syncLater) {
    syncLater(target);
    return {};
  }

  // Make the rename itself durable. The new file is already in place, so a failure here is only
  // a weaker guarantee, not a failed write.
  const std::string folder = ParentFolder(target);
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    if (::fsync(dirFd) != 0 && errno != EINVAL)
      Log::Warning("cannot sync folder " + folder + ": " + std::strerror(errno));
    ::close(dirFd);
  }
  return {};
}

namespace {
// Removes the temporaries in folder whose names start with prefix (empty: any file's) and go on
// with ".tmp<pid>.<n>", as WriteTextAtomic makes them, of this process and of processes gone.
int RemoveTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    const size_t mark = prefix.empty() ? name.rfind(".tmp") : prefix.size() - 4;
    if (mark == std::string_view::npos || mark == 0 || name.substr(mark, 4) != ".tmp") continue;
    const std::string_view rest = name.substr(mark + 4);
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 9 ||
        rest.find_first_not_of("0123456789.") != std::string_view::npos)
      continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(std::string(rest.substr(0, dot)).c_str(), nullptr, 10));
    // This process writes nothing while it looks; another live one may be mid-write.
    if (pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;
    if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}
}  // namespace

int RemoveStaleTemporaries(const std::string& linkOrFile) {
  std::string path;
  if (!FollowLinks(linkOrFile, path)) path = linkOrFile;
  const size_t slash = path.find_last_of('/');
  return RemoveTemporaries(ParentFolder(path), (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp");
}

int RemoveStaleTemporariesIn(const std::string& folder) { return RemoveTemporaries(folder, ""); }

FileResult Delete(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Failure("cannot delete", path, errno);
  return {};
}

FileResult Move(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Failure("cannot move", from + " to " + to, errno);
  return {};
}

FileResult AppendLine(const std::string& path, std::string_view line, size_t rotateAt) {
  // Only ever a regular file: opening a pipe for writing waits for a reader, and a device may act
  // on being opened. Looked at before opening (links followed), and again once open, as something
  // else may have been put at path in between.
  std::string refused;
  auto openLog = [&](struct stat& st) {
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      refused = NotRegular(st.st_mode);
      return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0) {
      const int err = errno;
      ::close(fd);
      errno = err;
      return -1;
    }
    if (!S_ISREG(st.st_mode)) {
      refused = NotRegular(st.st_mode);
      ::close(fd);
      return -1;
    }
    return fd;
  };
  auto openFailed = [&] {
    return refused.empty() ? Failure("cannot append to", path, errno) : Failure("cannot append to", path, refused);
  };
  std::string record;
  record.reserve(line.size() + 1);
  record.append(line).push_back('\n');

  struct stat st;
  int fd = openLog(st);
  if (fd < 0) return openFailed();
  if (rotateAt > 0 && st.st_size > 0 && static_cast<unsigned long long>(st.st_size) + record.size() > rotateAt) {
    ::close(fd);
    if (::rename(path.c_str(), (path + ".1").c_str()) != 0) return Failure("cannot rotate", path, errno);
    fd = openLog(st);
    if (fd < 0) return openFailed();
  }
  const off_t before = st.st_size;
  if (!WriteAll(fd, record, detail::atomicWriteCalls().write)) {
    const int err = errno;
    // Take back the part that went out, or the next record would be glued onto half of this one.
    // One writer per log (this process), so nothing of another writer's is cut.
    if (::ftruncate(fd, before) != 0)
      Log::Warning("cannot take back a half line of " + path + ": " + std::strerror(errno));
    ::close(fd);
    return Failure("cannot append to", path, err);
  }
  if (::close(fd) != 0) return Failure("cannot append to", path, errno);
  return {};
}

}  // namespace Files

}  // namespace bq
