#include "host/stream.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/process.hpp"

namespace host {

Opened openForReading(const char* name) noexcept {
  int fd;
  do {
    fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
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
    if (n < 0) return errno;
    if (n == 0) return EIO;  // a device that takes nothing and says nothing
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

void closeReading(int handle) noexcept { ::close(handle); }

void holdClosedStandardHandles() noexcept {
  for (int fd = StandardInput; fd <= StandardError; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;
    const int null = ::open("/dev/null", fd == StandardInput ? O_WRONLY : O_RDONLY);
    if (null >= 0 && null != fd) ::close(null);  // takes the lowest free handle: fd
  }
}

void failWritesPastTheFileSizeLimit() noexcept { ::signal(SIGXFSZ, SIG_IGN); }

const char* errorText(StreamError error) noexcept { return std::strerror(error); }

bool isBrokenPipe(StreamError error) noexcept { return error == EPIPE; }

}  // namespace host
