#include "host/file.hpp"

#include <windows.h>

#include "host/windows/handles.hpp"
#include "host/windows/names.hpp"

namespace host {

// Host errors are GetLastError values here.

Created createFile(const char* name) noexcept {
  // A new file or an existing one cut to zero length, with ordinary
  // attributes (a hidden or system file keeps those), readable by others
  // while it is written, not inherited by programs this one starts.
  const std::wstring path = windows::systemName(name);
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    CREATE_ALWAYS, windows::replacingAttributes(path), nullptr);
  if (file == INVALID_HANDLE_VALUE) return {-1, static_cast<HostError>(::GetLastError())};
  return {windows::programHandle(file), 0};
}

HostError writeFile(int handle, std::span<const std::uint8_t> bytes) noexcept {
  DWORD written = 0;
  if (!::WriteFile(windows::systemHandle(handle), bytes.data(), static_cast<DWORD>(bytes.size()),
                   &written, nullptr))
    return static_cast<HostError>(::GetLastError());
  if (written < bytes.size()) return ERROR_DISK_FULL;
  return 0;
}

HostError closeFile(int handle) noexcept {
  if (!::CloseHandle(windows::systemHandle(handle)))
    return static_cast<HostError>(::GetLastError());
  return 0;
}

}  // namespace host
