// Signal handlers of the process, saved and put back.
#pragma once

namespace host {

// Called in signal context for a processor divide fault; must only do what
// is safe there and must not return.
using FaultHandler = void (*)();

// Saves the handlers it replaces and installs the program's own:
// - SIGINT sets the pending interrupt (below) and wakes readByte;
// - SIGFPE calls `onDivideFault`;
// - SIGXFSZ and SIGPIPE are ignored, so a file-size limit or a closed pipe
//   comes back from the call as an error instead of ending the process;
// - SIGTERM, SIGHUP and SIGQUIT put the terminal settings back, then end the
//   process with the default action of the signal;
// - SIGTSTP puts the terminal settings back while the process is stopped,
//   SIGCONT takes raw mode again.
// Call once; a second call does nothing.
void installSignalHandlers(FaultHandler onDivideFault) noexcept;

// Puts back every handler saved by installSignalHandlers.
void restoreSignalHandlers() noexcept;

// The pending interrupt: set by SIGINT, cleared only by clearInterrupt.
bool interruptPending() noexcept;
void clearInterrupt() noexcept;

// The descriptor that becomes readable when an interrupt arrives (-1 before
// installSignalHandlers). For host use: readByte waits on it.
int interruptWakeDescriptor() noexcept;

}  // namespace host
