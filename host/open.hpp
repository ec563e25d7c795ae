// The POSIX host's open(2), for its own files only: retried while a signal
// interrupts it (a FIFO's open waits for its other end).
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>

namespace host {

// open(2) of `name` with `flags` (and `mode` where O_CREAT makes the file),
// again after each EINTR; the handle, or -1 with errno set.
inline int openRetrying(const char* name, int flags, mode_t mode = 0) noexcept {
  int fd;
  do {
    fd = ::open(name, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace host
