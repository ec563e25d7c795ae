// The table of the Windows host: GetLastError values.
#include <windows.h>

#include "runtime/file_errors.hpp"

namespace runtime {

host::IoResult fileError(host::HostError hostError, FileCall) noexcept {
  // The system's own numbers up to 31 are the ones the program reports; the
  // device-level ones come as 131 more, as the critical-error handler gives
  // them. The call makes no difference here.
  switch (hostError) {
    case ERROR_SUCCESS: return error::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE: return static_cast<host::IoResult>(hostError);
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
      return static_cast<host::IoResult>(error::WriteProtected + (hostError - ERROR_WRITE_PROTECT));
    default: return error::GeneralFailure;
  }
}

}  // namespace runtime
