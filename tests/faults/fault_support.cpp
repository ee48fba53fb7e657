/*
 * Runs a program as a child process with its output caught in temporary files, and mounts a small
 * tmpfs whose free space and write access a test controls. RunProgram forks, polls until the child
 * ends or has to be killed, then reads both files back through FileBytes. Tmpfs mounts in its
 * constructor and unmounts in its destructor; when the mount fails the object still exists, so
 * mounted() has to be checked before its folder is used as a limited disk.
 */
#include "faults/fault_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/files.h"

namespace bq::testing {

std::string GameBinary() {
  // An empty BQ_BINARY counts as unset.
  if (const char* env = std::getenv("BQ_BINARY"); env && *env) return env;
  std::error_code ec;
  auto beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "bramblequay";
  return !ec && std::filesystem::exists(beside, ec) ? beside.string() : std::string();
}

std::vector<std::string> ProgramRun::ErrLines() const {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const ProgramOptions& options) {
  ProgramRun run;
  // Files rather than pipes: the child cannot block on a full pipe while the parent only polls.
  char outName[] = "/tmp/bq_run_out_XXXXXX";
  char errName[] = "/tmp/bq_run_err_XXXXXX";
  const int outFd = mkstemp(outName), errFd = mkstemp(errName);
  if (outFd < 0 || errFd < 0) return run;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers lead into the strings of argv, which must stay unchanged until execv.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // Ties the child's life to the parent's, so a crashed test leaves no program running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(outFd, 1);
    dup2(errFd, 2);
    for (auto& [k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
    if (options.fileSizeLimit != RLIM_INFINITY) {
      signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it: the program itself must make the write fail instead
      rlimit lim;
      getrlimit(RLIMIT_FSIZE, &lim);
      // Only the soft limit is lowered. It covers the child's stdout and stderr files too.
      lim.rlim_cur = options.fileSizeLimit;
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    execv(program.c_str(), cargv.data());
    // Reached only when execv fails; _exit skips the exit handlers and buffered output copied from
    // the parent.
    _exit(127);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeoutSeconds);
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || done < 0) break;
    const bool timedOut = std::chrono::steady_clock::now() > deadline;
    if (timedOut || (options.killWhen && options.killWhen())) {
      run.timedOut = timedOut;
      kill(pid, SIGKILL);
      // Waits for the killed child, so that status holds SIGKILL and no zombie remains.
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  close(outFd);
  close(errFd);
  run.out = FileBytes(outName);
  run.err = FileBytes(errName);
  unlink(outName);
  unlink(errName);
  return run;
}

Tmpfs::Tmpfs(size_t bytes) : bytes_(bytes) {
  char tmpl[] = "/tmp/bq_tmpfs_XXXXXX";
  if (!mkdtemp(tmpl)) return;
  dir = tmpl;
  mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
}

Tmpfs::~Tmpfs() {
  // Must come before remove_all, which can then delete the bare folder; MNT_DETACH works even
  // while files in it are open.
  if (mounted_) ::umount2(dir.c_str(), MNT_DETACH);
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

bool Tmpfs::SetReadOnly(bool readOnly) {
  const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
  return mounted_ && ::mount("tmpfs", dir.c_str(), "tmpfs", flags, ("size=" + std::to_string(bytes_)).c_str()) == 0;
}

size_t Tmpfs::FreeBytes() const {
  struct statvfs st;
  if (::statvfs(dir.c_str(), &st) != 0) return 0;
  return static_cast<size_t>(st.f_bavail) * st.f_frsize;
}

bool Tmpfs::Fill(const std::string& file, size_t leave) {
  const size_t free = FreeBytes();
  if (free < leave) return false;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string block(free - leave, 'x');
  const bool ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
  ::close(fd);
  // Space is taken in whole pages, so leave has to be a multiple of the page size. With 4096-byte
  // pages, 65536 free and leave 100, the 65436 bytes take all 16 pages and the result is false.
  return ok && FreeBytes() == leave;
}

std::string FileBytes(const std::string& path) {
  std::string text;
  Files::ReadText(path, text);
  return text;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace bq::testing
