#include "host/file.hpp"

#include <windows.h>

#include "host/windows/handles.hpp"
#include "host/windows/names.hpp"

namespace host {

// Host errors are GetLastError values here.
IoResult systemError(HostError hostError, FileCall) noexcept {
  // The system's own numbers up to 31 are the ones the program reports; the
  // device-level ones come as 131 more, as the critical-error handler gives
  // them. The call makes no difference here.
  switch (hostError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE: return static_cast<IoResult>(hostError);
    // No room on the disk, whichever way the system says it.
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return error::DiskWriteError;
    // Write-protected, unknown unit, not ready, ... write fault, read fault,
    // general failure, sharing and lock violation, wrong disk: the device
    // error codes 0 to 15.
    case ERROR_WRITE_PROTECT:
    case ERROR_BAD_UNIT:
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_CRC:
    case ERROR_BAD_LENGTH:
    case ERROR_SEEK:
    case ERROR_NOT_DOS_DISK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_OUT_OF_PAPER:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRONG_DISK:
      return static_cast<IoResult>(error::WriteProtected + (hostError - ERROR_WRITE_PROTECT));
    default: return error::GeneralFailure;
  }
}

Created createFile(const char* name) noexcept {
  // A new file or an existing one cut to zero length, with ordinary
  // attributes (a hidden or system file keeps those), readable by others
  // while it is written, not inherited by programs this one starts.
  const std::wstring path = windows::systemName(name);
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    CREATE_ALWAYS, windows::replacingAttributes(path), nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return {-1, systemError(static_cast<int>(::GetLastError()), FileCall::Create)};
  return {windows::programHandle(file), error::None};
}

IoResult writeFile(int handle, std::span<const std::uint8_t> bytes) noexcept {
  DWORD written = 0;
  if (!::WriteFile(windows::systemHandle(handle), bytes.data(), static_cast<DWORD>(bytes.size()),
                   &written, nullptr))
    return systemError(static_cast<int>(::GetLastError()), FileCall::Write);
  if (written < bytes.size()) return error::DiskWriteError;
  return error::None;
}

IoResult closeFile(int handle) noexcept {
  if (!::CloseHandle(windows::systemHandle(handle)))
    return systemError(static_cast<int>(::GetLastError()), FileCall::Close);
  return error::None;
}

}  // namespace host
