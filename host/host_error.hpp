// The error code of a failed host call.
#pragma once

namespace host {

// What the host's system gives for a failed call: errno on POSIX,
// GetLastError on Windows (each host's implementation says so); 0 for none.
// Only the host looks inside it (errorText, isBrokenPipe), and the run-time
// layer's table of the program's error numbers (runtime/file_errors.hpp).
using HostError = int;

}  // namespace host
