// Files read as streams of bytes and standard output written in full, for a
// tool that filters data: errors come back as the host's own codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/host_error.hpp"

namespace host {

// The host's code of a failed call (host_error.hpp); 0 for success.
using StreamError = HostError;

struct Opened {
  int handle;  // -1 on failure
  StreamError error;
};

// Opens `name` for reading only, not inherited by programs this one starts.
Opened openForReading(const char* name) noexcept;

struct ReadSome {
  std::size_t size;  // bytes read; 0 with no error at the end of the input
  StreamError error;
};

// Reads up to buffer.size() bytes at the current position of `handle`: from
// a pipe or a terminal, fewer may come. A signal that interrupts the wait is
// not an error.
ReadSome readSome(int handle, std::span<std::uint8_t> buffer) noexcept;

// Writes all of `bytes`, in as many writes as the device takes; a signal that
// interrupts one is not an error, and a non-blocking handle that is full is
// waited on until it takes more. EPIPE when the reader of a pipe has gone
// and SIGPIPE is ignored (otherwise SIGPIPE ends the process).
StreamError writeAll(int handle, std::span<const std::uint8_t> bytes) noexcept;

// Closes a handle from openForReading; nothing can be done about a failure.
void closeReading(int handle) noexcept;

// A write past the file-size limit fails with EFBIG, to be reported like any
// other write error, instead of ending the process with SIGXFSZ.
void failWritesPastTheFileSizeLimit() noexcept;

// The system's description of an error: "No space left on device".
const char* errorText(StreamError error) noexcept;

// The error says that the reader of a pipe has gone.
bool isBrokenPipe(StreamError error) noexcept;

}  // namespace host
