#include "host/process.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace host {

void ensureStandardHandles() noexcept {
  for (int fd = StandardInput; fd <= StandardError; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;
    const int null = ::open("/dev/null", O_RDWR);  // takes the lowest free handle: fd
    if (null >= 0 && null != fd) ::close(null);
  }
}

void writeStandardOutput(const char* data, std::size_t size) noexcept {
  [[maybe_unused]] const auto ignored = ::write(StandardOutput, data, size);
}

void writeStandardError(const char* data, std::size_t size) noexcept {
  [[maybe_unused]] const auto ignored = ::write(StandardError, data, size);
}

void exitProcess(int status) noexcept { ::_exit(status); }

namespace {

// The locale name that setlocale(LC_CTYPE, "") would take.
const char* localeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// The name says "UTF-8" after its dot, in any of the spellings in use.
bool namesUtf8(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (const char c : codeset) {
    if (c != '-') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded == "utf8";
}

}  // namespace

const char* localeCodeset() noexcept {
  // Loading the locale takes longer than all the rest of start-up; the names
  // that settle the answer by themselves need none of it.
  const std::string_view name = localeName();
  if (name == "C" || name == "POSIX") return "ANSI_X3.4-1968";
  if (namesUtf8(name)) return "UTF-8";
  std::setlocale(LC_CTYPE, "");
  return ::nl_langinfo(CODESET);
}

}  // namespace host
