// The terminal's character set: how code page 866 glyphs are sent to it and
// how the characters it sends are read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

struct TerminalEncoding {
  struct Bytes {
    std::array<char, 4> data;  // the glyph in the terminal's set
    std::uint8_t size;
    std::string_view view() const { return {data.data(), size}; }
  };

  // How typed characters arrive.
  enum class Kind {
    Utf8,        // UTF-8
    SingleByte,  // one byte each: `characters`
    Multibyte,   // one byte or several, in `codeset`, read by the host
  };

  Kind kind = Kind::Utf8;
  std::array<char32_t, 256> characters{};  // SingleByte: the character of each byte, 0 if none
  std::string codeset;                     // Multibyte: the set's name
  std::array<Bytes, 256> glyphs{};         // the bytes that show each code page 866 byte
};

// UTF-8: what every terminal of today speaks.
TerminalEncoding utf8Encoding();

// The encoding for a locale's character set, as host::localeCodeset names
// it. UTF-8 for UTF-8 and for the plain C and POSIX locales (whose ASCII no
// terminal of today is limited to); any other set the host can convert is
// used as it is, a glyph it cannot show becoming '?'. Typed characters are
// read as whole characters of the set, however many bytes each takes.
TerminalEncoding encodingFor(std::string_view codeset);

}  // namespace console
