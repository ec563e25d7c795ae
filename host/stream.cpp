#include "host/stream.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/open.hpp"

namespace host {

// Errors are errno values here.

Opened openForReading(const char* name) noexcept {
  const int fd = openRetrying(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {-1, errno};
  return {fd, 0};
}

ReadSome readSome(int handle, std::span<std::uint8_t> buffer) noexcept {
  ssize_t n;
  do {
    n = ::read(handle, buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return {0, errno};
  return {static_cast<std::size_t>(n), 0};
}

StreamError writeAll(int handle, std::span<const std::uint8_t> bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(handle, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Non-blocking (as another program sharing it may have left it) and
      // full: wait until it takes more.
      pollfd p{handle, POLLOUT, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;  // a device that takes nothing and says nothing
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

void closeReading(int handle) noexcept { ::close(handle); }

void failWritesPastTheFileSizeLimit() noexcept {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

const char* errorText(StreamError error) noexcept { return std::strerror(error); }

bool isBrokenPipe(StreamError error) noexcept { return error == EPIPE; }

}  // namespace host
