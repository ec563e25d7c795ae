#include "host/process.hpp"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/open.hpp"
#include "host/stream.hpp"
#include "text/utf8.hpp"

namespace host {

std::vector<std::string> arguments(int argc, char** argv) {
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

bool backslashSeparatesNames() noexcept { return false; }

std::string_view helpWord() noexcept { return {}; }

namespace {

// Opens /dev/null on each standard handle that is closed, with the flags
// `flagsFor` gives for it, so that no file the program opens later takes
// its place.
void openNullOnClosedStandardHandles(int (*flagsFor)(int handle)) {
  for (int fd = StandardInput; fd <= StandardError; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;
    const int null = openRetrying("/dev/null", flagsFor(fd));  // the lowest free handle: fd
    if (null >= 0 && null != fd) ::close(null);
  }
}

void writeUnchecked(int handle, const char* data, std::size_t size) {
  [[maybe_unused]] const StreamError ignored =
      writeAll(handle, {reinterpret_cast<const std::uint8_t*>(data), size});
}

}  // namespace

void ensureStandardHandles() noexcept {
  openNullOnClosedStandardHandles([](int) { return O_RDWR; });
}

void holdClosedStandardHandles() noexcept {
  // The other way round: reads and writes on it fail as on a closed handle.
  openNullOnClosedStandardHandles(
      [](int handle) { return handle == StandardInput ? O_WRONLY : O_RDONLY; });
}

void writeStandardOutput(const char* data, std::size_t size) noexcept {
  writeUnchecked(StandardOutput, data, size);
}

void writeStandardError(const char* data, std::size_t size) noexcept {
  writeUnchecked(StandardError, data, size);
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

// The codeset the name gives after its dot ("ru_RU.KOI8-R@x": "KOI8-R"),
// empty when it gives none.
std::string_view namedCodeset(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view codeset = name.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

}  // namespace

const char* localeCodeset() noexcept {
  // Loading the locale takes longer than all the rest of start-up; the names
  // that settle the answer by themselves need none of it.
  const std::string_view name = localeName();
  if (name == "C" || name == "POSIX") return "ANSI_X3.4-1968";
  if (utf8::namesUtf8(namedCodeset(name))) return "UTF-8";
  if (std::setlocale(LC_CTYPE, "") != nullptr) return ::nl_langinfo(CODESET);
  // Not installed: the C library has fallen back to C. The terminal still
  // speaks the codeset the name gives, and iconv may know it without the locale.
  static std::string named;
  named = namedCodeset(name);
  if (!named.empty()) {
    const iconv_t cd = ::iconv_open("UTF-8", named.c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      ::iconv_close(cd);
      return named.c_str();
    }
  }
  return ::nl_langinfo(CODESET);
}

}  // namespace host
