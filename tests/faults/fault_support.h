#pragma once
// Tools for fault tests: running the real program as a child process, and a
// small tmpfs that can be filled up or made read-only (root only).
#include <sys/resource.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bq::testing {

// The game's program: $BQ_BINARY (CTest sets it), else "bramblequay" beside
// the test program; empty when neither exists.
std::string GameBinary();

struct ProgramOptions {
  std::vector<std::pair<std::string, std::string>> env;  // set in the child only
  rlim_t fileSizeLimit = RLIM_INFINITY;                    // RLIMIT_FSIZE in bytes; SIGXFSZ kills, as it does by default
  double timeoutSeconds = 60;                              // then the child is killed
  std::function<bool()> killWhen;                          // asked every millisecond: true kills the child
};

struct ProgramRun {
  int exitCode = -1;  // -1 when killed by a signal
  int signal = 0;
  bool timedOut = false;
  std::string out, err;
  // The lines of err that are not empty.
  std::vector<std::string> ErrLines() const;
};

// Runs program with args (not counting argv[0]) and waits for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const ProgramOptions& options = {});

// A fresh folder holding a tmpfs of the given size, unmounted at the end.
// mounted() is false where mounting is not allowed (not root, no namespace).
class Tmpfs {
 public:
  explicit Tmpfs(size_t bytes);
  ~Tmpfs();
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  bool mounted() const { return mounted_; }
  // Makes it read-only (true) or writable again; false on failure.
  bool SetReadOnly(bool readOnly);
  // Bytes a new file can still take.
  size_t FreeBytes() const;
  // Fills the space with one file until only `leave` bytes remain free; false on failure.
  bool Fill(const std::string& file, size_t leave = 0);

  std::string dir;

 private:
  size_t bytes_;
  bool mounted_ = false;
};

// Bytes of a whole file; empty when it cannot be read.
std::string FileBytes(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& dir);

}  // namespace bq::testing
