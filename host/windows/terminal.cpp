#include "host/terminal.hpp"

#include <windows.h>

#include "host/signals.hpp"
#include "host/windows/handles.hpp"

namespace host {

int openTerminal() noexcept { return -1; }

void closeTerminal(int fd) noexcept { ::CloseHandle(windows::systemHandle(fd)); }

bool enterRawMode(int) noexcept { return false; }

void restoreTerminal() noexcept {}

void resumeRawMode() noexcept {}

std::uint8_t eraseCharacter() noexcept { return 8; }

TerminalSize terminalSize(int fd) noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(windows::systemHandle(fd), &info)) return {0, 0};
  return {info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1};
}

void discardInput(int) noexcept {}

bool writeAll(int fd, const void* data, std::size_t size) noexcept {
  const HANDLE h = windows::systemHandle(fd);
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteFile(h, p, static_cast<DWORD>(size), &written, nullptr) || written == 0)
      return false;
    p += written;
    size -= written;
  }
  return true;
}

ReadResult readByte(int fd, std::uint8_t& byte, int) noexcept {
  if (interruptPending()) return ReadResult::Interrupt;
  DWORD read = 0;
  if (!::ReadFile(windows::systemHandle(fd), &byte, 1, &read, nullptr) || read != 1)
    return ReadResult::EndOfInput;
  return ReadResult::Byte;
}

}  // namespace host
