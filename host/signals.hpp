// Signal handlers of the process, saved and put back.
#pragma once

namespace host {

// Called in signal context for a processor divide fault; must only do what
// is safe there and must not return.
using FaultHandler = void (*)();

// Saves the handlers it replaces and installs the program's own:
// - SIGINT sets the pending interrupt (below) and wakes a terminal read;
// - SIGFPE calls `onDivideFault`;
// - SIGXFSZ and SIGPIPE are ignored, so a file-size limit or a closed pipe
//   comes back from the call as an error instead of ending the process;
// - every other signal whose default action ends the process (SIGTERM,
//   SIGHUP, SIGQUIT, SIGUSR1, SIGSEGV, SIGABRT, SIGALRM, ...) puts the
//   terminal settings back, then ends the process with the default action of
//   the signal: the same status, a core where the signal dumps one;
// - SIGTSTP puts the terminal settings back while the process is stopped,
//   SIGCONT takes raw mode again and leaves a continue to take (below);
// - SIGWINCH leaves a resize to take (below);
// - SIGURG, which the end of the parent process sends, wakes a terminal read
//   (its wait looks again whether the terminal can be taken away).
// A signal ignored at start-up (nohup, a job started in the background)
// stays ignored, SIGXFSZ and SIGPIPE aside. Call once; a second call does
// nothing.
void installSignalHandlers(FaultHandler onDivideFault) noexcept;

// From here to the end a stop or continue leaves the terminal alone: SIGTSTP
// and SIGCONT are held back until the process ends. Call before the terminal
// settings are put back for the last time, so that a late continue cannot
// take raw mode again behind the program's back. Safe in a signal handler;
// does nothing on a host without job control.
void endJobControl() noexcept;

// For a program that installs none of the handlers above (grfdump): the
// interrupt, the break key and the end of the console or session end the
// process at once with a failure status, as SIGINT does on POSIX, where
// nothing needs to be done. What it wrote stays written; what it had not yet
// handed to the system is lost. Windows: the status is STATUS_CONTROL_C_EXIT
// (0xC000013A), as Windows itself ends such a program.
void endOnInterrupt() noexcept;

// Puts back every handler saved by installSignalHandlers.
void restoreSignalHandlers() noexcept;

// The pending interrupt: set by SIGINT, cleared only by clearInterrupt.
bool interruptPending() noexcept;
void clearInterrupt() noexcept;

// The descriptor that becomes readable when an interrupt, a resize, a
// continue or the end of the parent arrives (-1 before installSignalHandlers), and the call that
// empties it. For host use: reads from the terminal wait on it.
int interruptWakeDescriptor() noexcept;
void drainWake() noexcept;

// True once for each resize of the terminal (SIGWINCH) and each continue
// after a stop since the last call.
bool takeResize() noexcept;
bool takeContinue() noexcept;

}  // namespace host
