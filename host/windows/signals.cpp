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
SignalState state;

// Runs in a thread of its own that the system starts for each console event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_BREAK_EVENT:
      ::InterlockedExchange(&state.interrupt, 1);
      if (state.wake != nullptr) ::SetEvent(state.wake);
      return TRUE;
    case CTRL_C_EVENT:
      // Windows tells plain Ctrl-C from Ctrl-Break: only the break key breaks.
      return TRUE;
    default:
      // The console closed, the user logging off, the system shutting down:
      // the console mode goes back, then the system ends the process as it
      // does for these.
      restoreTerminal();
      return FALSE;
  }
}

LONG WINAPI onException(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO &&
      state.handlers.onDivideFault != nullptr)
    state.handlers.onDivideFault();  // does not return
  return state.savedFilter != nullptr ? state.savedFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

namespace windows {
HANDLE breakEvent() noexcept { return state.wake; }
}  // namespace windows

void installSignalHandlers(FaultHandler onDivideFaultHandler) noexcept {
  if (!state.handlers.install(onDivideFaultHandler)) return;
  if (state.wake == nullptr) state.wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

  // Device-level failures come back from the file call as its error instead
  // of as a message box that asks the user what to do.
  state.savedErrorMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  state.savedFilter = ::SetUnhandledExceptionFilter(onException);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void endJobControl() noexcept {}  // no stop and continue on this host

void restoreSignalHandlers() noexcept {
  if (!state.handlers.restore()) return;
  ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
  ::SetUnhandledExceptionFilter(state.savedFilter);
  ::SetErrorMode(state.savedErrorMode);
}

bool interruptPending() noexcept { return state.interrupt != 0; }

void clearInterrupt() noexcept {
  ::InterlockedExchange(&state.interrupt, 0);
  if (state.wake != nullptr) ::ResetEvent(state.wake);
}

}  // namespace host
