#include "host/signals.hpp"

#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

#include "host/installed_handlers.hpp"
#include "host/open.hpp"
#include "host/stream.hpp"
#include "host/terminal.hpp"

namespace host {

namespace {

struct SavedHandler {
  int signal;
  struct sigaction action;  // what was installed before the program's own
};

// Every signal whose default action ends the process, beside the stop,
// continue and resize signals and the one the end of the parent sends. The ones not handled
// otherwise put the terminal back and then end the process as the signal would.
constexpr int HandledSignals[] = {
    SIGINT,    SIGFPE,  SIGXFSZ,  SIGPIPE, SIGTERM, SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,
    SIGBUS,    SIGSEGV, SIGUSR1,  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS,  SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGTSTP,   SIGCONT, SIGWINCH, SIGURG,
};
constexpr std::size_t HandledCount = std::size(HandledSignals);

// Global because the handlers, which take no arguments, read and set it.
struct SignalState {
  volatile std::sig_atomic_t interrupt = 0;  // the pending interrupt
  volatile std::sig_atomic_t resized = 0;    // SIGWINCH came, not yet taken
  volatile std::sig_atomic_t continued = 0;  // a stop ended, not yet taken
  int wake[2] = {-1, -1};                    // pipe written by the interrupt handler
  InstalledHandlers handlers;                // in place or not, with the SIGFPE action
  SavedHandler saved[HandledCount] = {};     // every signal handled, with its old handler
  sigset_t handled;                          // all of them: blocked while any handler runs
};
SignalState signalState;

void setHandler(int signal, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  // One handler at a time: a continue cannot take raw mode again while an
  // ending signal is putting the terminal back, nor the other way round.
  action.sa_mask = signalState.handled;
  ::sigaction(signal, &action, nullptr);
}

// Raises `signal` with its default action, unblocked, so that it takes effect
// now (ends or stops the process).
void raiseDefault(int signal) {
  setHandler(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::raise(signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Wakes a read that waits on the pipe.
void wake() {
  const int savedErrno = errno;
  const char byte = 0;
  [[maybe_unused]] const auto ignored = ::write(signalState.wake[1], &byte, 1);
  errno = savedErrno;
}

void onInterrupt(int) {
  signalState.interrupt = 1;
  wake();
}

void onResize(int) {
  signalState.resized = 1;
  wake();
}

// The program's parent has ended (PR_SET_PDEATHSIG): a wait on the terminal
// looks again whether the terminal can now be taken away.
void onParentEnd(int) { wake(); }

void onDivideFault(int) {
  if (signalState.handlers.onDivideFault != nullptr) signalState.handlers.onDivideFault();
  ::_exit(200);  // not reached: the fault handler ends the process
}

// The shell sees the status of the signal and a core is dumped where the
// signal dumps one: a fault re-raised here ends the process as the fault would.
void onEnd(int signal) {
  endTerminal();
  raiseDefault(signal);
}

void onStop(int) {
  const int savedErrno = errno;
  restoreTerminal();
  raiseDefault(SIGTSTP);  // stopped here until SIGCONT
  setHandler(SIGTSTP, onStop);
  resumeRawMode();
  signalState.continued = 1;
  wake();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  resumeRawMode();
  signalState.continued = 1;
  wake();
  errno = savedErrno;
}

bool wasIgnored(const SavedHandler& h) {
  return !(h.action.sa_flags & SA_SIGINFO) && h.action.sa_handler == SIG_IGN;
}

}  // namespace

void installSignalHandlers(FaultHandler onDivideFaultHandler) noexcept {
  if (!signalState.handlers.install(onDivideFaultHandler)) return;
  if (openPipe(signalState.wake, O_NONBLOCK) < 0) signalState.wake[0] = signalState.wake[1] = -1;

  sigemptyset(&signalState.handled);
  for (std::size_t i = 0; i < HandledCount; ++i) {
    signalState.saved[i].signal = HandledSignals[i];
    sigaddset(&signalState.handled, HandledSignals[i]);
  }
  for (auto& h : signalState.saved) ::sigaction(h.signal, nullptr, &h.action);
  for (const auto& h : signalState.saved) {
    switch (h.signal) {
      case SIGINT:
        // Started with interrupts ignored (in the background): keep it so.
        if (!wasIgnored(h)) setHandler(h.signal, onInterrupt);
        break;
      case SIGFPE: setHandler(h.signal, onDivideFault); break;
      case SIGXFSZ: failWritesPastTheFileSizeLimit(); break;
      case SIGPIPE: setHandler(h.signal, SIG_IGN); break;
      case SIGTSTP:
        if (!wasIgnored(h)) setHandler(h.signal, onStop);
        break;
      case SIGCONT: setHandler(h.signal, onContinue); break;
      case SIGWINCH: setHandler(h.signal, onResize); break;
      case SIGURG: setHandler(h.signal, onParentEnd);
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGURG);
#endif
        break;
      default:  // an ending signal; an ignored one (nohup) stays ignored
        if (!wasIgnored(h)) setHandler(h.signal, onEnd);
        break;
    }
  }
}

void endJobControl() noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void restoreSignalHandlers() noexcept {
  if (!signalState.handlers.restore()) return;
#ifdef __linux__
  ::prctl(PR_SET_PDEATHSIG, 0);
#endif
  for (const auto& h : signalState.saved) ::sigaction(h.signal, &h.action, nullptr);
}

// SIGINT's default action ends the process, with the status that says so.
void endOnInterrupt() noexcept {}

bool interruptPending() noexcept { return signalState.interrupt != 0; }

void clearInterrupt() noexcept {
  signalState.interrupt = 0;
  drainWake();
}

int interruptWakeDescriptor() noexcept { return signalState.wake[0]; }

void drainWake() noexcept {
  char drain[16];
  if (signalState.wake[0] >= 0) {
    while (::read(signalState.wake[0], drain, sizeof drain) > 0) {
    }
  }
}

bool takeResize() noexcept {
  if (signalState.resized == 0) return false;
  signalState.resized = 0;
  return true;
}

bool takeContinue() noexcept {
  if (signalState.continued == 0) return false;
  signalState.continued = 0;
  return true;
}

}  // namespace host
