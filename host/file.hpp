// File services of the host, with the system's error numbers.
#pragma once

#include <cstdint>
#include <span>

namespace host {

// The system's error number of a file call: 0 for success.
using SystemError = std::uint16_t;

namespace error {
inline constexpr SystemError None = 0;
inline constexpr SystemError PathNotFound = 3;
inline constexpr SystemError TooManyOpenFiles = 4;
inline constexpr SystemError AccessDenied = 5;
inline constexpr SystemError InvalidHandle = 6;
inline constexpr SystemError DiskWriteError = 101;
// Device-level failures: 150 plus the device error code.
inline constexpr SystemError WriteProtected = 150;
inline constexpr SystemError DriveNotReady = 152;
inline constexpr SystemError WriteFault = 160;
inline constexpr SystemError GeneralFailure = 162;
}  // namespace error

// The file call that met a host failure; EIO means a different thing on a write.
enum class FileCall { Create, Write, Close };

// The system error number for the host's error code `hostError` (errno on
// POSIX, GetLastError on Windows) met in `call`. Never 0: a failure the table
// does not know is a general failure.
SystemError systemError(int hostError, FileCall call) noexcept;

struct Created {
  int handle;  // -1 on failure
  SystemError error;
};

// Creates `name` or truncates it to zero length, opened for reading and
// writing, with ordinary permissions (POSIX: 0666 less the umask; Windows:
// normal attributes), not inherited by programs this one starts.
Created createFile(const char* name) noexcept;

// Writes `bytes` at the current position with exactly one write call (retried
// only when a signal interrupted it before anything was stored). A write that
// stores fewer bytes than asked is DiskWriteError; the bytes stored stay.
SystemError writeFile(int handle, std::span<const std::uint8_t> bytes) noexcept;

// Closes `handle`; the handle is gone afterwards even if this reports an error.
SystemError closeFile(int handle) noexcept;

}  // namespace host
