// UTF-8 text onto a console screen, whatever its code page.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string_view>

namespace host::windows {

// The first bytes of a character that a write ended in the middle of, kept
// for the write that brings the rest.
struct ConsoleTail {
  char bytes[3] = {};
  std::size_t size = 0;
};

// True when `handle` is a console (its screen or its keyboard), not a file
// or a pipe.
bool isConsole(HANDLE handle) noexcept;

// Writes `utf8` to console screen `console` as UTF-16, `tail` first; a
// character cut off at the end goes to `tail`. A byte of no valid sequence
// shows as U+FFFD. 0, or the system's error.
DWORD writeConsoleText(HANDLE console, std::string_view utf8, ConsoleTail& tail) noexcept;

}  // namespace host::windows
