// The POSIX host's open(2), for its own files only: retried while a signal
// interrupts it (a FIFO's open waits for its other end); and its pipes.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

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

// A pipe whose two ends are closed in programs this one starts and take
// `flags` besides (O_NONBLOCK or 0): 0, or -1 with errno set. pipe2 where the
// system has it (HOST_HAVE_PIPE2, found when the build is configured), else
// pipe and fcntl, which leave a moment in which another thread's exec
// could take the ends (the program starts none).
inline int openPipe(int (&ends)[2], int flags) noexcept {
#ifdef HOST_HAVE_PIPE2
  return ::pipe2(ends, O_CLOEXEC | flags);
#else
  if (::pipe(ends) < 0) return -1;
  for (const int end : ends) {
    if (::fcntl(end, F_SETFD, FD_CLOEXEC) < 0 ||
        (flags != 0 && ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | flags) < 0)) {
      ::close(ends[0]);
      ::close(ends[1]);
      return -1;
    }
  }
  return 0;
#endif
}

}  // namespace host
