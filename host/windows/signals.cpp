#include "host/signals.hpp"

#include <windows.h>

#include "host/installed_handlers.hpp"
#include "host/terminal.hpp"
#include "host/windows/break_event.hpp"

namespace host {

namespace {

struct SignalState {
  volatile LONG interrupt = 0;                         // the pending break
  HANDLE wake = nullptr;                               // set with it, for the console's wait
  InstalledHandlers handlers;                          // in place or not, with the divide action
  LPTOP_LEVEL_EXCEPTION_FILTER savedFilter = nullptr;  // the exception filter before ours
  UINT savedErrorMode = 0;                             // how the system reported device errors
};
SignalState signalState;

// What Windows gives a program that a console event ended: STATUS_CONTROL_C_EXIT.
constexpr UINT EndedByConsole = 0xC000013A;

// Ends the process at once, from the thread of a console event: the
// program's own thread may be in the middle of anything.
[[noreturn]] void endByConsole() {
  ::TerminateProcess(::GetCurrentProcess(), EndedByConsole);
  ::ExitProcess(EndedByConsole);  // not reached: TerminateProcess does not return for itself
}

// For a program that keeps no state of the console: every console event
// ends it, the interrupt as well.
BOOL WINAPI endOnEvent(DWORD) { endByConsole(); }

// Runs in a thread of its own that the system starts for each console event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_BREAK_EVENT:
      ::InterlockedExchange(&signalState.interrupt, 1);
      if (signalState.wake != nullptr) ::SetEvent(signalState.wake);
      return TRUE;
    case CTRL_C_EVENT:
      // Windows tells plain Ctrl-C from Ctrl-Break: only the break key breaks.
      return TRUE;
    default:
      // The console closed, the user logging off, the system shutting down:
      // as a hang-up on POSIX, the console modes go back and the process
      // ends at once, with the status Windows gives a program its console
      // ended (wine's own end would say 0).
      restoreTerminal();
      endByConsole();
  }
}

LONG WINAPI onException(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO &&
      signalState.handlers.onDivideFault != nullptr)
    signalState.handlers.onDivideFault();  // does not return
  return signalState.savedFilter != nullptr ? signalState.savedFilter(exception)
                                            : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

namespace windows {
HANDLE breakEvent() noexcept { return signalState.wake; }
}  // namespace windows

void installSignalHandlers(FaultHandler onDivideFaultHandler) noexcept {
  if (!signalState.handlers.install(onDivideFaultHandler)) return;
  if (signalState.wake == nullptr) signalState.wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

  // Device-level failures come back from the file call as its error instead
  // of as a message box that asks the user what to do.
  signalState.savedErrorMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  signalState.savedFilter = ::SetUnhandledExceptionFilter(onException);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void endJobControl() noexcept {}  // no stop and continue on this host

void restoreSignalHandlers() noexcept {
  if (!signalState.handlers.restore()) return;
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  ::SetUnhandledExceptionFilter(signalState.savedFilter);
  ::SetErrorMode(signalState.savedErrorMode);
}

void endOnInterrupt() noexcept { ::SetConsoleCtrlHandler(endOnEvent, TRUE); }

bool interruptPending() noexcept { return signalState.interrupt != 0; }

void clearInterrupt() noexcept {
  ::InterlockedExchange(&signalState.interrupt, 0);
  if (signalState.wake != nullptr) ::ResetEvent(signalState.wake);
}

}  // namespace host
