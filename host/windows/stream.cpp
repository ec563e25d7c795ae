#include "host/stream.hpp"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "host/process.hpp"
#include "host/windows/console_text.hpp"
#include "host/windows/handles.hpp"
#include "host/windows/names.hpp"
#include "host/windows/utf16.hpp"

namespace host {

// Errors are the system's own numbers (GetLastError) here.

namespace {

// The keyboard read as text: UTF-16 lines made UTF-8, handed out as asked.
struct ConsoleInput {
  char bytes[4096];       // UTF-8 of what the console gave and was not yet handed out
  std::size_t size = 0;   // how many of them there are
  std::size_t next = 0;   // the next one to hand out
  wchar_t high = 0;       // the first half of a character the last read ended in
  bool lineStart = true;  // the last unit read ended a line
};
ConsoleInput consoleInput;

// Text for the standard output and error when they are consoles.
windows::ConsoleTail consoleTails[3];

// A line that begins with Ctrl-Z is the end of the input, as Ctrl-D on a
// POSIX terminal.
constexpr wchar_t EndOfText = 0x1A;

// The error of a read from a directory: ERROR_DIRECTORY_NOT_SUPPORTED, which
// not every set of headers names.
constexpr StreamError DirectoryRead = 336;

ReadSome readConsole(HANDLE console, std::span<std::uint8_t> buffer) {
  ConsoleInput& in = consoleInput;
  while (in.next == in.size) {
    wchar_t wide[sizeof in.bytes / 3];  // at most three bytes a unit
    std::size_t units = 0;
    if (in.high != 0) wide[units++] = in.high;
    in.high = 0;
    DWORD got = 0;
    ::SetLastError(ERROR_SUCCESS);
    const BOOL read = ::ReadConsoleW(console, wide + units,
                                     static_cast<DWORD>(std::size(wide) - units), &got, nullptr);
    if (::GetLastError() == ERROR_OPERATION_ABORTED && got == 0) {
      // Ctrl-C cut the read short on its way to the console handler, which
      // ends the program or lets it go on: no end of the input, read again.
      in.high = units != 0 ? wide[0] : 0;
      continue;
    }
    if (!read) return {0, static_cast<StreamError>(::GetLastError())};
    if (got == 0) return {0, 0};
    const bool ended = in.lineStart && units == 0 && wide[0] == EndOfText;
    units += got;
    in.lineStart = wide[units - 1] == L'\n';
    if (ended) return {0, 0};
    if (utf16::isFirstHalf(static_cast<char16_t>(wide[units - 1]))) in.high = wide[--units];
    const std::string utf8 = windows::toUtf8({wide, units});
    std::memcpy(in.bytes, utf8.data(), utf8.size());
    in.size = utf8.size();
    in.next = 0;
  }
  const std::size_t n = std::min(buffer.size(), in.size - in.next);
  std::memcpy(buffer.data(), in.bytes + in.next, n);
  in.next += n;
  return {n, 0};
}

bool isDirectory(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

Opened openForReading(const char* name) noexcept {
  const std::wstring path = windows::systemName(name);
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
    // A directory opens, as on POSIX, and says what it is when read.
    file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE && !isDirectory(file)) {
      ::CloseHandle(file);
      return {-1, ERROR_ACCESS_DENIED};
    }
    if (file == INVALID_HANDLE_VALUE) return {-1, ERROR_ACCESS_DENIED};
  }
  if (file == INVALID_HANDLE_VALUE) {
    // No file has * or ? in its name: a wildcard that matched nothing.
    const DWORD error = ::GetLastError();
    if (error == ERROR_INVALID_NAME &&
        std::string_view(name).find_first_of("*?") != std::string_view::npos)
      return {-1, ERROR_FILE_NOT_FOUND};
    return {-1, static_cast<StreamError>(error)};
  }
  return {windows::programHandle(file), 0};
}

ReadSome readSome(int handle, std::span<std::uint8_t> buffer) noexcept {
  const HANDLE h = windows::systemHandle(handle);
  if (windows::isConsole(h)) return readConsole(h, buffer);
  DWORD got = 0;
  if (!::ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
    const DWORD error = ::GetLastError();
    // The writer of a pipe has gone: the end of the input, as on POSIX.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
    if (error == ERROR_INVALID_FUNCTION && isDirectory(h)) return {0, DirectoryRead};
    return {0, static_cast<StreamError>(error)};
  }
  return {got, 0};
}

StreamError writeAll(int handle, std::span<const std::uint8_t> bytes) noexcept {
  const HANDLE h = windows::systemHandle(handle);
  if (windows::isConsole(h)) {
    // Whatever the console's code page: the text as it is.
    static windows::ConsoleTail otherTail;
    windows::ConsoleTail& tail =
        handle == StandardOutput || handle == StandardError ? consoleTails[handle] : otherTail;
    return static_cast<StreamError>(windows::writeConsoleText(
        h, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, tail));
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
      return static_cast<StreamError>(::GetLastError());
    if (written == 0) return ERROR_WRITE_FAULT;  // a device that takes nothing and says nothing
    bytes = bytes.subspan(written);
  }
  return 0;
}

void closeReading(int handle) noexcept { ::CloseHandle(windows::systemHandle(handle)); }

// No file the program opens can take a standard handle's place here, and
// there is no file-size signal.
void failWritesPastTheFileSizeLimit() noexcept {}

const char* errorText(StreamError error) noexcept {
  // Said as the POSIX host says it: the system has no text of its own for it.
  if (error == DirectoryRead) return "Is a directory";
  static char text[1024];
  wchar_t wide[256];
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(error), 0, wide,
                             static_cast<DWORD>(std::size(wide)), nullptr);
  // Without the line end the system puts after its text.
  while (n > 0 && (wide[n - 1] == L'\r' || wide[n - 1] == L'\n' || wide[n - 1] == L' ')) --n;
  if (n == 0) return "Unknown error";
  const std::string utf8 = windows::toUtf8({wide, n});
  const std::size_t size = std::min(utf8.size(), sizeof text - 1);
  std::memcpy(text, utf8.data(), size);
  text[size] = '\0';
  return text;
}

bool isBrokenPipe(StreamError error) noexcept {
  // ERROR_PIPE_NOT_CONNECTED is what a Unix pipe gives under wine.
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace host
