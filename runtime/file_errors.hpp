// The program's error numbers for the file calls, and what each host's
// system errors are among them: one table per host.
#pragma once

#include "host/host_error.hpp"
#include "host/io_result.hpp"

namespace runtime {

// The error numbers the program reports and ends with, for its file.
namespace error {
inline constexpr host::IoResult None = 0;
inline constexpr host::IoResult PathNotFound = 3;
inline constexpr host::IoResult TooManyOpenFiles = 4;
inline constexpr host::IoResult AccessDenied = 5;
inline constexpr host::IoResult InvalidHandle = 6;
inline constexpr host::IoResult DiskWriteError = 101;
inline constexpr host::IoResult FileNotOpen = 103;
// Device-level failures: 150 plus the device error code.
inline constexpr host::IoResult WriteProtected = 150;
inline constexpr host::IoResult DriveNotReady = 152;
inline constexpr host::IoResult WriteFault = 160;
inline constexpr host::IoResult GeneralFailure = 162;
}  // namespace error

// The file call that met a host failure: the same system error may mean a
// different thing on a write (EIO).
enum class FileCall { Create, Write, Close };

// The error number for the host's error `hostError` (0: none) met in
// `call`, from the table of the host the program is built for
// (file_errors_posix.cpp, file_errors_windows.cpp). A failure the table does
// not know is a general failure: never 0 but for none.
host::IoResult fileError(host::HostError hostError, FileCall call) noexcept;

}  // namespace runtime
