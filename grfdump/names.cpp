#include "grfdump/names.hpp"

#include <cstdio>

#include "host/process.hpp"
#include "text/utf8.hpp"

namespace grfdump {

namespace {

// Shown as it is: not a control, nor an invisible character that changes
// how the text around it is shown (the bidirectional controls U+061C,
// U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069, the other marks and
// separators beside them), nor one that XML cannot hold.
bool isPrintable(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
  if (c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
      (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF)
    return false;
  return c != 0xFFFE && c != 0xFFFF;
}

// `text` with each byte of what cannot be shown as \xNN; the backslash,
// which starts an escape, among them unless `backslashShown`.
std::string printable(std::string_view text, bool backslashShown) {
  std::string s;
  while (!text.empty()) {
    const utf8::Decoded d = utf8::decode(text);
    const bool whole = d.status == utf8::Decoded::Status::Whole;
    if (whole && isPrintable(d.character) && (backslashShown || d.character != '\\')) {
      s.append(text.substr(0, d.length));
      text.remove_prefix(d.length);
      continue;
    }
    const std::size_t length = whole ? d.length : 1;
    for (std::size_t i = 0; i < length; ++i) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
      s += escaped;
    }
    text.remove_prefix(length);
  }
  return s;
}

}  // namespace

std::string count(std::uint64_t n, std::string_view noun) {
  std::string s = std::to_string(n) + ' ' + std::string(noun);
  if (n != 1) s += 's';
  return s;
}

std::string printableName(std::string_view name) { return printable(name, false); }

std::string printablePath(std::string_view path) {
  // Where the backslash separates names it is part of none: shown as typed,
  // it can be read and pasted back.
  return printable(path, host::backslashSeparatesNames());
}

std::string xmlEscaped(std::string_view text) {
  std::string s;
  for (const char c : text) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&apos;"; break;
      default: s += c;
    }
  }
  return s;
}

}  // namespace grfdump
