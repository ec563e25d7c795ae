// The program's text is UTF-8, the system's is UTF-16: the conversions of
// text/utf16.hpp on the system's units, wchar_t, as the Windows host uses
// them everywhere. A lone surrogate, which Windows names may hold, travels
// as its three bytes (the rule of text/utf16.hpp), so that a name read from
// the system opens the same file when it comes back.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "text/utf16.hpp"

namespace host::windows {

using Utf16Piece = utf16::Piece;

// The whole characters at the front of `utf8` into `out`, as many as fit
// (utf16::toUtf16).
inline Utf16Piece toUtf16(std::string_view utf8, std::span<wchar_t> out, bool& invalid) noexcept {
  return utf16::toUtf16<wchar_t>(utf8, out, invalid);
}

// All of `utf8` as UTF-16. False when any byte was invalid; `out` then has
// U+FFFD in its place.
inline bool toUtf16(std::string_view utf8, std::wstring& out) { return utf16::toUtf16(utf8, out); }
inline std::wstring toUtf16(std::string_view utf8) { return utf16::toUtf16<wchar_t>(utf8); }

// `units` as UTF-8. False when there was a lone surrogate.
inline bool toUtf8(std::wstring_view units, std::string& out) { return utf16::toUtf8(units, out); }
inline std::string toUtf8(std::wstring_view units) { return utf16::toUtf8(units); }

}  // namespace host::windows
