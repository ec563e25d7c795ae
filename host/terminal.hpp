// The terminal the console talks to: the controlling terminal, opened once
// and switched to raw input; and standard input, for a console without one.
// The terminal is state of this module: its handle never leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host {

struct TerminalSize {
  int columns;  // 0 when the terminal reports none
  int rows;
};

enum class ReadResult {
  Byte,        // `byte` holds the next input byte
  Timeout,     // nothing arrived within the time given
  Interrupt,   // the interrupt signal came (see signals.hpp); nothing was read
  Resized,     // the terminal changed its size; nothing was read
  Continued,   // the program was stopped and has been continued; nothing was read
  EndOfInput,  // end of file, or the input cannot be read at all
};

// Opens the controlling terminal, saves its settings and switches it to raw
// input. False, changing nothing, when the process has none (started
// without one, under setsid, from cron) or it is not a terminal.
bool openTerminal() noexcept;

// True when the terminal takes no escape sequences at all (TERM=dumb, emacs,
// cons25): it is never cleared, and no mode is turned on.
bool plainTerminal() noexcept;

// Turns the terminal's bracketed paste on or off: while on, a paste comes
// between the markers ESC [ 200 ~ and ESC [ 201 ~, so that it can be told
// from typing. restoreTerminal turns it off and resumeRawMode on again.
// Does nothing on a plain terminal, or on a host where a paste cannot be
// told from typing.
void setPasteMode(bool on) noexcept;

// Puts back the settings saved by openTerminal, bracketed paste off; does
// nothing before it. Safe in a signal handler; the result is not checked, as nothing could be
// done about a failure at that point.
void restoreTerminal() noexcept;

// Puts the terminal back for the end of the program, as restoreTerminal,
// from a signal handler: when the terminal has stopped reading (a frozen
// window, a stalled link), what is still queued for it is discarded first,
// so that the end of bracketed paste, and a report written after this, do
// reach it. Nothing waits on the terminal.
void endTerminal() noexcept;

// Whether the terminal takes no more output now: it has stopped reading.
bool terminalStopped() noexcept;

// Takes raw mode again, after a stop and continue. Settings changed while
// the program was stopped (stty) become the ones restoreTerminal puts back.
// Safe in a signal handler.
void resumeRawMode() noexcept;

// The terminal's erase character from the saved settings (DEL if unknown).
std::uint8_t eraseCharacter() noexcept;

// The size of the open terminal; of the terminal behind `handle` (0 x 0
// when it is none).
TerminalSize terminalSize() noexcept;
TerminalSize terminalSize(int handle) noexcept;

// Throws away the bytes typed but not yet read.
void discardInput() noexcept;

// How many bytes were typed and are not read yet (0 where the host cannot
// tell: its keys come one by one).
std::size_t typedAhead() noexcept;

// Writes all of `bytes` to the terminal; retries on EINTR. False on an error
// or when the terminal stops taking bytes.
bool writeTerminal(std::string_view bytes) noexcept;

// Every cell blank in the terminal's default colours, the cursor in the
// top-left corner; nothing on a plain terminal.
void clearTerminal() noexcept;

// Reads one byte from the terminal, waiting at most `timeoutMs` milliseconds
// (-1: without limit). Wakes at once when the interrupt signal is pending,
// and for each resize of the terminal and each continue after a stop.
ReadResult readTerminal(std::uint8_t& byte, int timeoutMs) noexcept;

// Reads one byte from standard input, without a time limit; wakes at once
// when the interrupt signal is pending.
ReadResult readStandardInput(std::uint8_t& byte) noexcept;

}  // namespace host
