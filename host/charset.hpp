// Character set conversion by the host: its C library's iconv on POSIX, the
// system's code pages on Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Converts `in` from character set `from` to `to` (names as iconv knows
// them) into `out`. False when either set is unknown or some character of
// `in` is invalid, incomplete or has no counterpart in `to`.
bool convertText(const char* from, const char* to, std::string_view in, std::string& out);

struct FirstCharacter {
  enum class Status {
    Whole,       // `character` took the first `length` bytes
    Incomplete,  // the bytes begin a character that more bytes may complete
    Invalid,     // the bytes begin no character, or the set is unknown
  };
  Status status;
  char32_t character;  // Whole only, as a Unicode code point
  std::size_t length;  // Whole only
};

// The character at the start of `bytes`, in character set `from` (a name as
// iconv knows it): for the sets whose characters take one byte or several
// (GB18030, Shift_JIS, EUC-JP, Big5), where a byte after the first may be
// an ASCII byte.
FirstCharacter firstCharacter(const char* from, std::string_view bytes);

}  // namespace host
