// File services of the host. Each gives the system's own error (HostError:
// errno, GetLastError), 0 for none; the run-time layer says which of the
// program's error numbers that is (runtime/file_errors.hpp).
#pragma once

#include <cstdint>
#include <span>

#include "host/host_error.hpp"

namespace host {

struct Created {
  int handle;       // -1 on failure
  HostError error;  // 0 when created
};

// Creates `name` or truncates it to zero length, opened for reading and
// writing, with ordinary permissions (POSIX: 0666 less the umask; Windows:
// normal attributes), not inherited by programs this one starts. A FIFO is
// opened for writing only: the call waits for its reader, so that what is
// written reaches one.
Created createFile(const char* name) noexcept;

// Writes `bytes` at the current position with exactly one write call (retried
// only when a signal interrupted it before anything was stored). A write that
// stores fewer bytes than asked gives the system's error for a full disk
// (ENOSPC, ERROR_DISK_FULL); the bytes stored stay.
HostError writeFile(int handle, std::span<const std::uint8_t> bytes) noexcept;

// Closes `handle`; the handle is gone afterwards even if this reports an error.
HostError closeFile(int handle) noexcept;

}  // namespace host
