#include "host/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/terminal.hpp"

namespace host {

namespace {

struct SavedHandler {
  int signal;
  struct sigaction action;  // what was installed before the program's own
};

// Global because the handlers, which take no arguments, read and set it.
struct SignalState {
  volatile std::sig_atomic_t interrupt = 0;  // the pending interrupt
  int wake[2] = {-1, -1};                    // pipe written by the interrupt handler
  FaultHandler onDivideFault = nullptr;      // called for SIGFPE
  bool installed = false;                    // the program's handlers are in place
  SavedHandler saved[9] = {                  // every signal handled, with its old handler
      {SIGINT, {}}, {SIGFPE, {}},  {SIGXFSZ, {}}, {SIGPIPE, {}}, {SIGTERM, {}},
      {SIGHUP, {}}, {SIGQUIT, {}}, {SIGTSTP, {}}, {SIGCONT, {}}};
};
SignalState state;

void setHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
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

void onInterrupt(int) {
  const int savedErrno = errno;
  state.interrupt = 1;
  const char wake = 0;
  [[maybe_unused]] const auto ignored = ::write(state.wake[1], &wake, 1);
  errno = savedErrno;
}

void onDivideFault(int) {
  if (state.onDivideFault != nullptr) state.onDivideFault();
  ::_exit(200);  // not reached: the fault handler ends the process
}

void onEnd(int signal) {
  restoreTerminal();
  raiseDefault(signal);
}

void onStop(int) {
  const int savedErrno = errno;
  restoreTerminal();
  raiseDefault(SIGTSTP);  // stopped here until SIGCONT
  setHandler(SIGTSTP, onStop);
  resumeRawMode();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  resumeRawMode();
  errno = savedErrno;
}

bool wasIgnored(const SavedHandler& h) {
  return !(h.action.sa_flags & SA_SIGINFO) && h.action.sa_handler == SIG_IGN;
}

}  // namespace

void installSignalHandlers(FaultHandler onDivideFaultHandler) noexcept {
  if (state.installed) return;
  state.installed = true;
  state.onDivideFault = onDivideFaultHandler;
  if (::pipe2(state.wake, O_CLOEXEC | O_NONBLOCK) < 0) state.wake[0] = state.wake[1] = -1;

  for (auto& h : state.saved) ::sigaction(h.signal, nullptr, &h.action);
  for (const auto& h : state.saved) {
    switch (h.signal) {
      case SIGINT:
        // Started with interrupts ignored (in the background): keep it so.
        if (!wasIgnored(h)) setHandler(h.signal, onInterrupt);
        break;
      case SIGFPE: setHandler(h.signal, onDivideFault); break;
      case SIGXFSZ:
      case SIGPIPE: setHandler(h.signal, SIG_IGN); break;
      case SIGTSTP:
        if (!wasIgnored(h)) setHandler(h.signal, onStop);
        break;
      case SIGCONT: setHandler(h.signal, onContinue); break;
      default:  // SIGTERM, SIGHUP, SIGQUIT; an ignored one (nohup) stays ignored
        if (!wasIgnored(h)) setHandler(h.signal, onEnd);
        break;
    }
  }
}

void restoreSignalHandlers() noexcept {
  if (!state.installed) return;
  for (const auto& h : state.saved) ::sigaction(h.signal, &h.action, nullptr);
  state.installed = false;
}

bool interruptPending() noexcept { return state.interrupt != 0; }

void clearInterrupt() noexcept {
  state.interrupt = 0;
  char drain[16];
  if (state.wake[0] >= 0) {
    while (::read(state.wake[0], drain, sizeof drain) > 0) {
    }
  }
}

int interruptWakeDescriptor() noexcept { return state.wake[0]; }

}  // namespace host
