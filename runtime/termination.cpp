#include "runtime/termination.hpp"

#include <csignal>

#include "console/console.hpp"
#include "host/process.hpp"
#include "host/signals.hpp"

namespace runtime {

namespace {

struct TerminationState {
  ErrorLocation divideFault{};            // the location of a processor divide fault
  volatile std::sig_atomic_t ending = 0;  // termination has begun
  std::uint16_t exitCode = 0;             // as stored by terminate
  std::optional<ErrorLocation> location;  // where it failed; none for a normal end or a break
};
TerminationState termination;

[[noreturn]] void end(std::uint16_t exitCode, std::optional<ErrorLocation> location,
                      bool inHandler);

// From the signal handler: the console is abandoned, not closed.
[[noreturn]] void onDivideFault() { end(200, termination.divideFault, true); }

// Writes `value` as `digits` digits of base `base`, capital letters, leading zeros.
char* putDigits(char* p, unsigned value, unsigned base, int digits) {
  for (int i = digits - 1; i >= 0; --i, value /= base) p[i] = "0123456789ABCDEF"[value % base];
  return p + digits;
}

char* putText(char* p, const char* text) {
  while (*text != '\0') *p++ = *text++;
  return p;
}

}  // namespace

void startUp(ErrorLocation divideFault) {
  termination.divideFault = divideFault;
  host::ensureStandardHandles();
  host::installSignalHandlers(onDivideFault);
}

void check(host::IoResult ioResult, ErrorLocation location) {
  if (ioResult != 0) terminate(ioResult, location);
}

std::size_t formatReport(std::uint16_t exitCode, ErrorLocation location,
                         std::span<char, ReportSize> out) {
  // The code has three digits: every exit code that is reported is below 1000.
  char* p = putText(out.data(), "Runtime error ");
  p = putDigits(p, exitCode % 1000u, 10, 3);
  p = putText(p, " at ");
  p = putDigits(p, location.segment, 16, 4);
  *p++ = ':';
  p = putDigits(p, location.offset, 16, 4);
  p = putText(p, ".\r\n");
  return static_cast<std::size_t>(p - out.data());
}

namespace {

// See terminate; `inHandler`: called from a signal handler, where the
// console is put back at once (console::abandon): nothing allocated, no
// write that waits on a terminal that stopped reading.
void end(std::uint16_t exitCode, std::optional<ErrorLocation> location, bool inHandler) {
  // A second way in while ending (a fault in the console, a signal) ends at
  // once with what was stored first.
  if (termination.ending) host::exitProcess(termination.exitCode & 0xFF);
  termination.ending = 1;
  termination.exitCode = exitCode;
  termination.location = location;

  host::endJobControl();
  if (inHandler) {
    console::abandon();
  } else {
    console::close();
  }
  host::restoreSignalHandlers();
  if (termination.location) {
    char line[ReportSize];
    host::writeStandardOutput(line,
                              formatReport(termination.exitCode, *termination.location, line));
  }
  host::exitProcess(termination.exitCode & 0xFF);
}

}  // namespace

void terminate(std::uint16_t exitCode, std::optional<ErrorLocation> location) {
  end(exitCode, location, false);
}

void terminateOnBreak() { terminate(BreakExitCode, std::nullopt); }

}  // namespace runtime
