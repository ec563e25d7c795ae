#include "host/stream.hpp"

#include <windows.h>

#include "host/windows/handles.hpp"

namespace host {

// Errors are the system's own numbers (GetLastError) here.

Opened openForReading(const char* name) noexcept {
  // The names on the command line are in the system's code page.
  const HANDLE file = ::CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {-1, static_cast<StreamError>(::GetLastError())};
  return {windows::programHandle(file), 0};
}

ReadSome readSome(int handle, std::span<std::uint8_t> buffer) noexcept {
  DWORD got = 0;
  if (!::ReadFile(windows::systemHandle(handle), buffer.data(), static_cast<DWORD>(buffer.size()),
                  &got, nullptr)) {
    const DWORD error = ::GetLastError();
    // The writer of a pipe has gone: the end of the input, as on POSIX.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
    return {0, static_cast<StreamError>(error)};
  }
  return {got, 0};
}

StreamError writeAll(int handle, std::span<const std::uint8_t> bytes) noexcept {
  const HANDLE h = windows::systemHandle(handle);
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
void holdClosedStandardHandles() noexcept {}
void failWritesPastTheFileSizeLimit() noexcept {}

const char* errorText(StreamError error) noexcept {
  static char text[256];
  const DWORD n =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  if (n == 0) return "Unknown error";
  // Without the line end the system puts after its text.
  DWORD end = n;
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ')) --end;
  text[end] = '\0';
  return text;
}

bool isBrokenPipe(StreamError error) noexcept {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA;
}

}  // namespace host
