// The controlling terminal: raw input, size, key bytes, output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

struct TerminalSize {
  int columns;  // 0 when the terminal reports none
  int rows;
};

// Opens the controlling terminal for reading and writing; -1 when the process
// has none (started without one, under setsid, from cron).
int openTerminal() noexcept;

// Closes a terminal opened by openTerminal.
void closeTerminal(int fd) noexcept;

// Saves the settings of terminal `fd` and switches it to raw input. Returns
// false, changing nothing, when `fd` is not a terminal.
bool enterRawMode(int fd) noexcept;

// Puts back the settings saved by enterRawMode; does nothing before it.
// Safe in a signal handler; the result is not checked, as nothing could be
// done about a failure at that point.
void restoreTerminal() noexcept;

// Takes raw mode again, after a stop and continue. Settings changed while
// the program was stopped (stty) become the ones restoreTerminal puts back.
// Safe in a signal handler.
void resumeRawMode() noexcept;

// The terminal's erase character from the saved settings (DEL if unknown).
std::uint8_t eraseCharacter() noexcept;

TerminalSize terminalSize(int fd) noexcept;

// Throws away the bytes typed but not yet read.
void discardInput(int fd) noexcept;

// Writes all of `size` bytes; retries on EINTR. False on an error or when
// the device stops taking bytes.
bool writeAll(int fd, const void* data, std::size_t size) noexcept;

enum class ReadResult {
  Byte,        // `byte` holds the next input byte
  Timeout,     // nothing arrived within the time given
  Interrupt,   // the interrupt signal came (see signals.hpp); nothing was read
  EndOfInput,  // end of file, or the input cannot be read at all
};

// Reads one byte from `fd`, waiting at most `timeoutMs` milliseconds (-1:
// without limit). Wakes at once when the interrupt signal is pending.
ReadResult readByte(int fd, std::uint8_t& byte, int timeoutMs) noexcept;

}  // namespace host
