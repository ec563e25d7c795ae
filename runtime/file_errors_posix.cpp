// The table of a POSIX host: errno values.
#include <cerrno>

#include "runtime/file_errors.hpp"

namespace runtime {

host::IoResult fileError(host::HostError hostError, FileCall call) noexcept {
  switch (hostError) {
    case 0: return error::None;
    // Some part of the path is missing or cannot be a directory.
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return error::PathNotFound;
    // No handle left, in the process or in the system.
    case EMFILE:
    case ENFILE: return error::TooManyOpenFiles;
    // Permission bits, a directory or a running program in the way.
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return error::AccessDenied;
    case EBADF: return error::InvalidHandle;
    // No room on the disk, in the quota or under the file-size limit.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return error::DiskWriteError;
    // A file system mounted read-only is a write-protected disk.
    case EROFS: return error::WriteProtected;
    // The device is gone or has no medium in it (a number Linux has).
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return error::DriveNotReady;
    // The device failed the transfer.
    case EIO: return call == FileCall::Write ? error::WriteFault : error::GeneralFailure;
    default: return error::GeneralFailure;
  }
}

}  // namespace runtime
