#pragma once
// What the fuzz targets share: a failed property aborts with its name, and the
// readers of files get one scratch data folder for the whole run.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bq::fuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

// One folder for the whole run, in memory when /dev/shm is there, removed at exit;
// `name` tells the targets' folders apart.
inline const std::string& DataFolder(const char* name) {
  static const std::string& dir = *new std::string([name] {
    std::string tmpl = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/bq_fuzz_") + name + "_XXXXXX";
    if (!mkdtemp(tmpl.data())) Fail("no temporary folder");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return tmpl;
  }());
  return dir;
}

// The bytes as they are, without the atomic writer's fsync: this is input, not the system under test.
inline void WriteRaw(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) Fail("cannot write input");
  ::close(fd);
}

}  // namespace bq::fuzz
