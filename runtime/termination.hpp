// Check points, start-up of the handlers, and the one way the program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "host/io_result.hpp"

namespace runtime {

// Where a failed check is in the program: a fixed pair for each check point,
// shown in the report as SSSS:OOOO.
struct ErrorLocation {
  std::uint16_t segment;
  std::uint16_t offset;
  friend constexpr bool operator==(const ErrorLocation&, const ErrorLocation&) = default;
};

inline constexpr std::uint16_t BreakExitCode = 255;

// Start-up, before the console: saves the system handlers that the program
// replaces and installs its own (break, divide fault, the file-size limit and
// broken pipes as errors, the signals that end or stop the process).
// `divideFault` is reported for a processor divide fault.
void startUp(ErrorLocation divideFault);

// Returns at once when `ioResult` is 0; otherwise ends the program with the
// result as exit code and `location` in the report.
void check(host::IoResult ioResult, ErrorLocation location);

// Ends the program: closes the console (pending output shown, terminal
// settings back), puts back the saved handlers, writes the report line to
// standard output when there is a location, and ends the process with the low
// byte of `exitCode`. Not for a signal handler: a divide fault ends the
// same way, with the console put back at once (console::abandon).
[[noreturn]] void terminate(std::uint16_t exitCode, std::optional<ErrorLocation> location);

// The end after a break: exit code 255, no report.
[[noreturn]] void terminateOnBreak();

// The report line, "Runtime error 005 at 0000:004A." and CR LF, into `out`
// (which must hold ReportSize characters). Returns the length.
inline constexpr std::size_t ReportSize = 33;
std::size_t formatReport(std::uint16_t exitCode, ErrorLocation location,
                         std::span<char, ReportSize> out);

}  // namespace runtime
