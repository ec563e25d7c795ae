// The program's text is UTF-8, the system's is UTF-16: the one conversion
// between them that the Windows host uses everywhere.
//
// Windows names may hold a lone surrogate, which no UTF-8 can say; such a
// unit travels as the three bytes its code would have (ED A0 80 ... ED BF
// BF), so that a name read from the system opens the same file when it comes
// back. Shown, those bytes are no valid UTF-8, like any other stray byte.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace host::windows {

struct Utf16Piece {
  std::size_t used;   // bytes of the input taken
  std::size_t units;  // UTF-16 units written
};

// Converts the whole characters at the front of `utf8` into `out` (room for
// two units at least), as many as fit. A byte that begins no valid sequence
// becomes U+FFFD (`invalid` is then set); an incomplete sequence at the very
// end of `utf8` is left there, for the bytes that complete it.
Utf16Piece toUtf16(std::string_view utf8, std::span<wchar_t> out, bool& invalid) noexcept;

// All of `utf8` as UTF-16, an incomplete sequence at its end invalid too.
// False when any byte was invalid; `out` then has U+FFFD in its place.
bool toUtf16(std::string_view utf8, std::wstring& out);
std::wstring toUtf16(std::string_view utf8);

// `utf16` as UTF-8, a lone surrogate in its three bytes. False when there
// was a lone surrogate.
bool toUtf8(std::wstring_view utf16, std::string& out);
std::string toUtf8(std::wstring_view utf16);

}  // namespace host::windows
