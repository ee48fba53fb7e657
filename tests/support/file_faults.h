#pragma once
// Faults of the data folder's atomic write, played through the system calls
// that Files::WriteTextAtomic makes: a write that stops short as on a full
// disk, or a rename that fails after the temporary file is complete.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files.h"

namespace bq::Files::testing {

enum class Fault { None, FailWrite, FailBeforeRename };

namespace detail {
inline bool& wroteHalf() {
  static bool half = false;
  return half;
}
inline void Restore() { Files::detail::atomicWriteCalls() = {::write, ::rename}; }
// Half the data goes out, then the disk is full.
inline ssize_t ShortWrite(int fd, const void* data, size_t size) {
  if (!wroteHalf()) {
    wroteHalf() = true;
    return ::write(fd, data, size / 2);
  }
  Restore();
  errno = ENOSPC;
  return -1;
}
inline int FailingRename(const char*, const char*) {
  Restore();
  errno = EIO;
  return -1;
}
}  // namespace detail

// Makes the next WriteTextAtomic fail as described; it then works again.
inline void InjectFault(Fault fault) {
  detail::Restore();
  detail::wroteHalf() = false;
  if (fault == Fault::FailWrite) Files::detail::atomicWriteCalls().write = detail::ShortWrite;
  if (fault == Fault::FailBeforeRename) Files::detail::atomicWriteCalls().rename = detail::FailingRename;
}

}  // namespace bq::Files::testing
