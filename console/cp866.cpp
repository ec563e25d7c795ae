/*
 * Maps bytes to Unicode by range, with tables where the code points are irregular and plain
 * arithmetic where they run in sequence. The reverse lookup searches that same mapping, so a
 * changed table entry changes both directions together.
 */
#include "console/cp866.hpp"

#include <array>

namespace console::cp866 {

namespace {

// Bytes 0 to 31 and 127: the pictures of the text screen.
constexpr std::array<char32_t, 32> ControlGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t DeleteGlyph = U'\u2302';

// Bytes 176 to 223: shades, box drawing and blocks.
constexpr std::array<char32_t, 48> BoxGlyphs = {
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
};

// Bytes 240 to 255: the remaining letters and signs.
constexpr std::array<char32_t, 16> LastGlyphs = {
    U'\u0401', U'\u0451', U'\u0404', U'\u0454', U'\u0407', U'\u0457', U'\u040E', U'\u045E',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u2116', U'\u00A4', U'\u25A0', U'\u00A0',
};

}  // namespace

char32_t glyph(std::uint8_t byte) noexcept {
  // The tests must stay in ascending order: each subtraction below relies on the earlier returns
  // having taken the smaller bytes, which keeps every table index in range.
  if (byte < 0x20) return ControlGlyphs[byte];
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return DeleteGlyph;
  if (byte < 0xB0) return U'\u0410' + (byte - 0x80u);  // А..Я, а..п
  if (byte < 0xE0) return BoxGlyphs[byte - 0xB0u];
  // The box glyphs split the lowercase letters: 0xAF gives U+043F, and 0xE0 resumes at U+0440.
  if (byte < 0xF0) return U'\u0440' + (byte - 0xE0u);  // р..я
  return LastGlyphs[byte - 0xF0u];
}

// Control characters and the pictures of bytes 0 to 31 give nothing: U+263A is byte 1's glyph, yet
// the search starts at 0x7F.
std::optional<std::uint8_t> fromUnicode(char32_t character) noexcept {
  if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
  // The counter is wider than a byte because a uint8_t would wrap from 255 to 0 and never end the
  // loop.
  for (unsigned byte = 0x7F; byte <= 0xFF; ++byte) {
    if (glyph(static_cast<std::uint8_t>(byte)) == character) return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

}  // namespace console::cp866
