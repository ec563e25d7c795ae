#include "host/terminal.hpp"

#include <windows.h>

#include "host/process.hpp"
#include "host/signals.hpp"
#include "host/windows/break_event.hpp"
#include "host/windows/console_text.hpp"
#include "host/windows/handles.hpp"
#include "host/windows/utf16.hpp"

namespace host {

namespace {

// Text attributes: the colour bits, and the one that blinks on a text screen
// (a bright background in a Windows console).
constexpr WORD ColourBits = 0xFF;
constexpr WORD BlinkBit = BACKGROUND_INTENSITY;

struct ConsoleState {
  HANDLE input = INVALID_HANDLE_VALUE;   // CONIN$, the keyboard
  HANDLE output = INVALID_HANDLE_VALUE;  // CONOUT$, the screen
  DWORD savedInputMode = 0;              // the keyboard's mode as the program found it
  DWORD savedOutputMode = 0;             // the screen's mode as the program found it
  WORD savedAttribute = 0;               // the attribute the console wrote text in before
  WORD attribute = 0x07;      // the text attribute: under the cursor at start-up, not blinking
  char pending[4] = {};       // UTF-8 bytes of the last character typed
  int pendingLength = 0;      // how many of them there are
  int pendingNext = 0;        // the next one to hand out
  int repeats = 0;            // more of the same key to come (a key held down)
  bool escapeAlone = false;   // the Esc key was handed out: no sequence follows it
  windows::ConsoleTail tail;  // of a character the last write ended in the middle of
};
ConsoleState consoleState;

bool isOpen() { return consoleState.input != INVALID_HANDLE_VALUE; }

HANDLE openDevice(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

void closeDevices() {
  if (consoleState.input != INVALID_HANDLE_VALUE) ::CloseHandle(consoleState.input);
  if (consoleState.output != INVALID_HANDLE_VALUE) ::CloseHandle(consoleState.output);
  consoleState.input = consoleState.output = INVALID_HANDLE_VALUE;
}

// ============================================================================
// Keys: console input records as the bytes a terminal would send
// ============================================================================

bool isCursorOrFunctionKey(WORD key) {
  return (key >= VK_PRIOR && key <= VK_HELP) ||  // Page Up ... Delete, Help
         (key >= VK_LWIN && key <= VK_SLEEP) ||  // the Windows and menu keys
         (key >= VK_F1 && key <= VK_F24) || key == VK_CANCEL || key == VK_PAUSE;
}

// A character of the BMP as the UTF-8 bytes a terminal would send.
void setPending(wchar_t c) {
  const std::string bytes = windows::toUtf8({&c, 1});
  consoleState.pendingLength = 0;
  for (const char b : bytes) consoleState.pending[consoleState.pendingLength++] = b;
  consoleState.pendingNext = 0;
}

// Whether a key pressed in control key state `state` has Alt held without
// Ctrl: Alt with a key, which types no character on a terminal either. Ctrl
// and Alt together are AltGr, with which many layouts type @, { or €.
bool altWithoutCtrl(DWORD state) {
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  return alt && !ctrl;
}

// Takes one key event: sets the bytes it stands for as pending, or none for
// a key without a character. The console gives a character on the key-down
// record, but that of Alt+numpad (and of a pasted character the keyboard
// has no key for) on the key-up record of Alt.
void takeKey(const KEY_EVENT_RECORD& key) {
  const WORD code = key.wVirtualKeyCode;
  const wchar_t unit = key.uChar.UnicodeChar;
  const bool altReleased = !key.bKeyDown && code == VK_MENU && unit != 0;
  if (!key.bKeyDown && !altReleased) return;
  if (!altReleased && altWithoutCtrl(key.dwControlKeyState)) return;
  wchar_t c = 0;
  if (code == VK_ESCAPE) {
    c = 0x1B;  // wine gives Esc no character, a console gives 27: the key decides
  } else if (code == VK_RETURN) {
    c = 13;
  } else if (code == VK_BACK) {
    c = 8;
  } else if (isCursorOrFunctionKey(code) || unit == 0 ||
             utf16::isHalf(static_cast<char16_t>(unit))) {
    // A key without a character, or half of a character outside the BMP
    // (none of which code page 866 has).
    return;
  } else {
    c = unit;
  }
  consoleState.repeats = key.wRepeatCount > 1 ? key.wRepeatCount - 1 : 0;
  setPending(c);
  // Without virtual terminal input the console sends no sequences: an ESC
  // is the Esc key, however it came.
  consoleState.escapeAlone = c == 0x1B;
  if (consoleState.escapeAlone) consoleState.repeats = 0;  // a held Esc erases no more than one
}

bool nextPendingByte(std::uint8_t& byte) {
  if (consoleState.pendingNext == consoleState.pendingLength) {
    if (consoleState.repeats == 0 || consoleState.pendingLength == 0) return false;
    --consoleState.repeats;
    consoleState.pendingNext = 0;
  }
  byte = static_cast<std::uint8_t>(consoleState.pending[consoleState.pendingNext++]);
  return true;
}

void dropPending() {
  consoleState.pendingLength = consoleState.pendingNext = consoleState.repeats = 0;
  consoleState.escapeAlone = false;
}

// Milliseconds left until `deadline`; INFINITE without one.
DWORD remaining(ULONGLONG deadline, bool limited) {
  if (!limited) return INFINITE;
  const ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

}  // namespace

// ============================================================================
// Opening and putting back
// ============================================================================

bool openTerminal() noexcept {
  // The console itself, whatever standard input and output are.
  consoleState.input = openDevice(L"CONIN$");
  consoleState.output = openDevice(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!isOpen() || consoleState.output == INVALID_HANDLE_VALUE ||
      !::GetConsoleMode(consoleState.input, &consoleState.savedInputMode) ||
      !::GetConsoleMode(consoleState.output, &consoleState.savedOutputMode) ||
      !::GetConsoleScreenBufferInfo(consoleState.output, &screen)) {
    closeDevices();
    return false;
  }

  // The colours of the cell under the cursor, never blinking.
  WORD under = screen.wAttributes;
  DWORD got = 0;
  if (!::ReadConsoleOutputAttribute(consoleState.output, &under, 1, screen.dwCursorPosition,
                                    &got) ||
      got != 1)
    under = screen.wAttributes;
  consoleState.savedAttribute = screen.wAttributes;
  consoleState.attribute = static_cast<WORD>(under & ColourBits & ~BlinkBit);

  // Keys one at a time as they are pressed: no line editing or echo by the
  // console, and Ctrl-C as a key (the break key is Ctrl-Break, which the
  // console reports as an event anyway). Size changes come as input too.
  DWORD in = consoleState.savedInputMode | ENABLE_WINDOW_INPUT;
  in &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                            ENABLE_VIRTUAL_TERMINAL_INPUT);
  // Bell, backspace, carriage return and line feed do what they do on a
  // text screen; no wrap at the right edge, as the console sends CR LF
  // itself after the last column.
  DWORD out = consoleState.savedOutputMode | ENABLE_PROCESSED_OUTPUT;
  out &= ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT);
  if (!::SetConsoleMode(consoleState.input, in)) {
    closeDevices();
    return false;
  }
  ::SetConsoleMode(consoleState.output, out);
  ::SetConsoleTextAttribute(consoleState.output, consoleState.attribute);
  dropPending();
  return true;
}

// The console draws in place, and a paste arrives as key events that cannot
// be told from typing.
bool plainTerminal() noexcept { return false; }
void setPasteMode(bool) noexcept {}

void restoreTerminal() noexcept {
  if (!isOpen()) return;
  ::SetConsoleMode(consoleState.input, consoleState.savedInputMode);
  ::SetConsoleMode(consoleState.output, consoleState.savedOutputMode);
  ::SetConsoleTextAttribute(consoleState.output, consoleState.savedAttribute);
}

// Console output never stalls the program: there is nothing queued to drop.
void endTerminal() noexcept { restoreTerminal(); }

bool terminalStopped() noexcept { return false; }

void resumeRawMode() noexcept {}  // Windows does not stop a console program

std::uint8_t eraseCharacter() noexcept { return 8; }

// ============================================================================
// The screen
// ============================================================================

TerminalSize terminalSize(int handle) noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(windows::systemHandle(handle), &info)) return {0, 0};
  return {info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1};
}

TerminalSize terminalSize() noexcept {
  return isOpen() ? terminalSize(windows::programHandle(consoleState.output)) : TerminalSize{0, 0};
}

bool writeTerminal(std::string_view bytes) noexcept {
  return isOpen() && windows::writeConsoleText(consoleState.output, bytes, consoleState.tail) == 0;
}

void clearTerminal() noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!isOpen() || !::GetConsoleScreenBufferInfo(consoleState.output, &info)) return;
  const SMALL_RECT window = info.srWindow;
  const DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
  for (SHORT row = window.Top; row <= window.Bottom; ++row) {
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(consoleState.output, L' ', width, COORD{window.Left, row}, &done);
    ::FillConsoleOutputAttribute(consoleState.output, consoleState.attribute, width,
                                 COORD{window.Left, row}, &done);
  }
  ::SetConsoleCursorPosition(consoleState.output, COORD{window.Left, window.Top});
}

// ============================================================================
// The keyboard
// ============================================================================

void discardInput() noexcept {
  if (isOpen()) ::FlushConsoleInputBuffer(consoleState.input);
  dropPending();
}

// Key records come one by one, and an Esc among them never waits for more.
std::size_t typedAhead() noexcept { return 0; }

ReadResult readTerminal(std::uint8_t& byte, int timeoutMs) noexcept {
  if (!isOpen()) return ReadResult::EndOfInput;
  const bool limited = timeoutMs >= 0;
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(limited ? timeoutMs : 0);
  for (;;) {
    if (interruptPending()) return ReadResult::Interrupt;
    if (nextPendingByte(byte)) return ReadResult::Byte;
    // The Esc key is a key of its own here, never the start of a sequence:
    // a reader that waits to tell the two apart need not wait.
    if (consoleState.escapeAlone) {
      consoleState.escapeAlone = false;
      if (limited) return ReadResult::Timeout;
    }

    // The keyboard and the break, whichever comes first.
    const HANDLE wake = windows::breakEvent();
    const HANDLE waitFor[2] = {consoleState.input, wake};
    const DWORD woke = ::WaitForMultipleObjects(wake != nullptr ? 2 : 1, waitFor, FALSE,
                                                remaining(deadline, limited));
    if (woke == WAIT_TIMEOUT) return ReadResult::Timeout;
    if (woke == WAIT_OBJECT_0 + 1) continue;  // the break: reported at the top
    if (woke != WAIT_OBJECT_0) return ReadResult::EndOfInput;

    INPUT_RECORD record;
    DWORD got = 0;
    if (!::ReadConsoleInputW(consoleState.input, &record, 1, &got)) return ReadResult::EndOfInput;
    if (got == 0) continue;
    switch (record.EventType) {
      case KEY_EVENT: takeKey(record.Event.KeyEvent); break;
      case WINDOW_BUFFER_SIZE_EVENT: return ReadResult::Resized;
      default: break;  // mouse, focus and menu events mean nothing here
    }
  }
}

ReadResult readStandardInput(std::uint8_t& byte) noexcept {
  // Without a console no break can come: Windows sends it to console programs only.
  if (interruptPending()) return ReadResult::Interrupt;
  DWORD got = 0;
  if (!::ReadFile(windows::systemHandle(StandardInput), &byte, 1, &got, nullptr) || got != 1)
    return ReadResult::EndOfInput;
  return ReadResult::Byte;
}

}  // namespace host
