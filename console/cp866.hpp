// Code page 866: the console's character set, and the glyph of every byte.
#pragma once

#include <cstdint>
#include <optional>

namespace console::cp866 {

// The glyph that a text screen shows for `byte`, as a Unicode code point:
// Cyrillic letters and box drawing above 127, the usual pictures (smileys,
// card suits, arrows) for the control bytes, and a blank for byte 0.
char32_t glyph(std::uint8_t byte) noexcept;

// The byte of a typed character: the byte from 32 up whose glyph is
// `character`, or nothing when code page 866 cannot hold it.
std::optional<std::uint8_t> fromUnicode(char32_t character) noexcept;

}  // namespace console::cp866
