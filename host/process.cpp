#include "host/process.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>

namespace host {

void ensureStandardHandles() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;
    const int null = ::open("/dev/null", O_RDWR);  // takes the lowest free handle: fd
    if (null >= 0 && null != fd) ::close(null);
  }
}

void writeStandardOutput(const char* data, std::size_t size) noexcept {
  [[maybe_unused]] const auto ignored = ::write(STDOUT_FILENO, data, size);
}

void writeStandardError(const char* data, std::size_t size) noexcept {
  [[maybe_unused]] const auto ignored = ::write(STDERR_FILENO, data, size);
}

void exitProcess(int status) noexcept { ::_exit(status); }

const char* localeCodeset() noexcept {
  std::setlocale(LC_CTYPE, "");
  return ::nl_langinfo(CODESET);
}

}  // namespace host
