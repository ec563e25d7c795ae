// UTF-8 both ways, on characters and bytes alone: no locale, no system call.
// The one place that knows what a valid UTF-8 character is and how a
// character set named UTF-8 is spelled (UTF-16 is beside it, in utf16.hpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// The character that stands in for bytes that make no character.
inline constexpr char32_t Replacement = 0xFFFD;

// Appends the UTF-8 bytes of `c` (at most U+10FFFF) to `out`: one to four.
inline void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

inline std::string encode(char32_t c) {
  std::string s;
  append(s, c);
  return s;
}

struct Decoded {
  enum class Status {
    Whole,       // `character` took the first `length` bytes
    Incomplete,  // the bytes begin a character that more bytes may complete
    Invalid,     // the bytes begin no character
  };
  Status status;
  char32_t character;  // Whole only
  std::size_t length;  // Whole only: bytes it took
};

// The character at the start of `bytes`: whole only as the shortest UTF-8
// sequence of a character (no surrogate halves, nothing above U+10FFFF).
inline Decoded decode(std::string_view bytes) {
  using Status = Decoded::Status;
  if (bytes.empty()) return {Status::Incomplete, 0, 0};
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Status::Whole, lead, 1};
  std::size_t length;
  char32_t c, smallest;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, smallest = 0x10000;
  } else {
    return {Status::Invalid, 0, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {Status::Incomplete, 0, 0};
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return {Status::Invalid, 0, 0};
    c = c << 6 | (b & 0x3F);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {Status::Invalid, 0, 0};
  return {Status::Whole, c, length};
}

// `codeset` names UTF-8, in any of the spellings in use ("UTF-8", "utf8",
// "Utf-8", ...).
inline bool namesUtf8(std::string_view codeset) {
  std::string folded;
  for (const char c : codeset) {
    if (c == '-') continue;
    folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded == "utf8";
}

}  // namespace utf8
