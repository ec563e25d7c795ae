#include "host/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/open.hpp"

namespace host {

// Host errors are errno values here.

IoResult systemError(HostError hostError, FileCall call) noexcept {
  switch (hostError) {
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
    // The device is gone or has no medium in it.
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return error::DriveNotReady;
    // The device failed the transfer.
    case EIO: return call == FileCall::Write ? error::WriteFault : error::GeneralFailure;
    default: return error::GeneralFailure;
  }
}

Created createFile(const char* name) noexcept {
  constexpr mode_t Ordinary = 0666;  // the umask takes away what the user wants kept
  int fd = openRetrying(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, Ordinary);
  if (fd < 0) return {-1, systemError(errno, FileCall::Create)};
  // A FIFO held open for reading by the program itself would take the data
  // and throw it away at the close: opened for writing only, it waits for
  // its reader, and a reader that goes makes the writes fail (EPIPE).
  struct stat file;
  if (::fstat(fd, &file) == 0 && S_ISFIFO(file.st_mode)) {
    ::close(fd);
    fd = openRetrying(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return {-1, systemError(errno, FileCall::Create)};
  }
  return {fd, error::None};
}

IoResult writeFile(int handle, std::span<const std::uint8_t> bytes) noexcept {
  ssize_t written;
  do {
    written = ::write(handle, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return systemError(errno, FileCall::Write);
  if (static_cast<std::size_t>(written) < bytes.size()) return error::DiskWriteError;
  return error::None;
}

IoResult closeFile(int handle) noexcept {
  // Linux releases the handle even when close fails or is interrupted, so
  // close is never repeated; EINTR here is no failure.
  if (::close(handle) < 0 && errno != EINTR) return systemError(errno, FileCall::Close);
  return error::None;
}

}  // namespace host
