// Character set conversion by the host: its C library's iconv on POSIX, the
// system's code pages on Windows.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Converts `in` from character set `from` to `to` (names as iconv knows
// them) into `out`. False when either set is unknown or some character of
// `in` is invalid, incomplete or has no counterpart in `to`.
bool convertText(const char* from, const char* to, std::string_view in, std::string& out);

}  // namespace host
