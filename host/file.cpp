#include "host/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/open.hpp"

namespace host {

// Host errors are errno values here.

Created createFile(const char* name) noexcept {
  constexpr mode_t Ordinary = 0666;  // the umask takes away what the user wants kept
  int fd = openRetrying(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, Ordinary);
  if (fd < 0) return {-1, errno};
  // A FIFO held open for reading by the program itself would take the data
  // and throw it away at the close: opened for writing only, it waits for
  // its reader, and a reader that goes makes the writes fail (EPIPE).
  struct stat file;
  if (::fstat(fd, &file) == 0 && S_ISFIFO(file.st_mode)) {
    ::close(fd);
    fd = openRetrying(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return {-1, errno};
  }
  return {fd, 0};
}

HostError writeFile(int handle, std::span<const std::uint8_t> bytes) noexcept {
  ssize_t written;
  do {
    written = ::write(handle, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return errno;
  if (static_cast<std::size_t>(written) < bytes.size()) return ENOSPC;
  return 0;
}

HostError closeFile(int handle) noexcept {
  // Linux releases the handle even when close fails or is interrupted, so
  // close is never repeated; EINTR here is no failure.
  if (::close(handle) < 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace host
