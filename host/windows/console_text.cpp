#include "host/windows/console_text.hpp"

#include <cstring>

#include "host/windows/utf16.hpp"

namespace host::windows {

bool isConsole(HANDLE handle) noexcept {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

DWORD writeConsoleText(HANDLE console, std::string_view utf8, ConsoleTail& tail) noexcept {
  constexpr std::size_t Piece = 1024;
  char bytes[Piece + sizeof tail.bytes];
  wchar_t wide[Piece + sizeof tail.bytes + 2];  // never more units than bytes, and two spare
  std::size_t have = tail.size;
  std::memcpy(bytes, tail.bytes, have);
  tail.size = 0;
  for (;;) {
    const std::size_t take = utf8.size() < Piece ? utf8.size() : Piece;
    std::memcpy(bytes + have, utf8.data(), take);
    utf8.remove_prefix(take);
    have += take;

    bool invalid = false;  // shown as U+FFFD, nothing more to do about it
    const Utf16Piece p = toUtf16({bytes, have}, wide, invalid);
    for (std::size_t done = 0; done < p.units;) {
      DWORD written = 0;
      if (!::WriteConsoleW(console, wide + done, static_cast<DWORD>(p.units - done), &written,
                           nullptr))
        return ::GetLastError();
      if (written == 0) return ERROR_WRITE_FAULT;  // a console that takes nothing, saying nothing
      done += written;
    }
    // What is left is the start of a character that the next bytes complete.
    have -= p.used;
    std::memmove(bytes, bytes + p.used, have);
    if (utf8.empty()) break;
  }
  std::memcpy(tail.bytes, bytes, have);
  tail.size = have;
  return 0;
}

}  // namespace host::windows
