// File services of the host, with the system's error numbers.
#pragma once

#include <cstdint>
#include <span>

#include "host/host_error.hpp"
#include "host/io_result.hpp"

namespace host {

// The system's error numbers of the file calls.
namespace error {
inline constexpr IoResult None = 0;
inline constexpr IoResult PathNotFound = 3;
inline constexpr IoResult TooManyOpenFiles = 4;
inline constexpr IoResult AccessDenied = 5;
inline constexpr IoResult InvalidHandle = 6;
inline constexpr IoResult DiskWriteError = 101;
// Device-level failures: 150 plus the device error code.
inline constexpr IoResult WriteProtected = 150;
inline constexpr IoResult DriveNotReady = 152;
inline constexpr IoResult WriteFault = 160;
inline constexpr IoResult GeneralFailure = 162;
}  // namespace error

// The file call that met a host failure; EIO means a different thing on a write.
enum class FileCall { Create, Write, Close };

// The system error number for the host's error code `hostError` met in
// `call`. Never 0: a failure the table does not know is a general failure.
IoResult systemError(HostError hostError, FileCall call) noexcept;

struct Created {
  int handle;  // -1 on failure
  IoResult error;
};

// Creates `name` or truncates it to zero length, opened for reading and
// writing, with ordinary permissions (POSIX: 0666 less the umask; Windows:
// normal attributes), not inherited by programs this one starts. A FIFO is
// opened for writing only: the call waits for its reader, so that what is
// written reaches one.
Created createFile(const char* name) noexcept;

// Writes `bytes` at the current position with exactly one write call (retried
// only when a signal interrupted it before anything was stored). A write that
// stores fewer bytes than asked is DiskWriteError; the bytes stored stay.
IoResult writeFile(int handle, std::span<const std::uint8_t> bytes) noexcept;

// Closes `handle`; the handle is gone afterwards even if this reports an error.
IoResult closeFile(int handle) noexcept;

}  // namespace host
