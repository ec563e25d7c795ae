#include "host/process.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>

namespace host {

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
