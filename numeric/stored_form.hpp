// The stored form of a SixByteReal as people read it: hexadecimal pairs, and
// the distance between two values counted in steps between neighbours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "six_byte_real.hpp"  // beside this header, here and where it is installed

namespace numeric {

// The length of "7A B0 48 57 D6 23": two digits a byte, a space between.
inline constexpr std::size_t HexLength = 3 * SixByteReal::StoredSize - 1;

// Writes the stored form as capital hexadecimal pairs, byte 0 first, at `out`
// (HexLength characters, no terminator); returns the end.
inline char* writeHex(const SixByteReal& a, char* out) noexcept {
  constexpr char Digits[] = "0123456789ABCDEF";
  const std::uint64_t stored = a.stored();
  for (std::size_t i = 0; i < SixByteReal::StoredSize; ++i) {
    const auto byte = static_cast<unsigned>(stored >> (8 * i)) & 0xFF;
    if (i != 0) *out++ = ' ';
    *out++ = Digits[byte >> 4];
    *out++ = Digits[byte & 0xF];
  }
  return out;
}

// "7A B0 48 57 D6 23".
inline std::string hex(const SixByteReal& a) {
  std::string s(HexLength, ' ');
  writeHex(a, s.data());
  return s;
}

// The stored form from exactly HexLength characters as writeHex gives them
// (either case); nothing for any other text. Each digit's value comes from a
// table (0xFF for a byte that is none), without a branch on the digit's
// kind, which random bytes would make a guess of each: grfdump -r reads
// every line through here.
inline std::optional<SixByteReal> parseHex(std::string_view text) noexcept {
  static constexpr auto Digits = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(0xFF);
    for (std::uint8_t i = 0; i < 10; ++i) t[std::size_t{'0'} + i] = i;
    for (std::uint8_t i = 0; i < 6; ++i) {
      t[std::size_t{'A'} + i] = static_cast<std::uint8_t>(10 + i);
      t[std::size_t{'a'} + i] = static_cast<std::uint8_t>(10 + i);
    }
    return t;
  }();
  if (text.size() != HexLength) return std::nullopt;
  std::uint64_t stored = 0;
  unsigned bad = 0;
  for (std::size_t i = 0; i < SixByteReal::StoredSize; ++i) {
    const unsigned high = Digits[static_cast<unsigned char>(text[3 * i])];
    const unsigned low = Digits[static_cast<unsigned char>(text[3 * i + 1])];
    bad |= (high | low) & 0xF0;
    if (i != 0) bad |= static_cast<unsigned char>(text[3 * i - 1] ^ ' ');
    stored |= std::uint64_t{high << 4 | low} << (8 * i);
  }
  if (bad != 0) return std::nullopt;
  return SixByteReal::fromStored(stored);
}

// An exponent byte of 0 makes a value zero; other bytes beside it are stray.
constexpr bool hasStrayBytes(const SixByteReal& a) noexcept {
  return a.isZero() && a.stored() != 0;
}

// The place of a value among all values in order: 0 for zero (with stray
// bytes or not), 1 for the smallest positive value, -1 for its negative, and
// one more for each step to the next larger magnitude.
constexpr std::int64_t ordinal(const SixByteReal& a) noexcept {
  if (a.isZero()) return 0;
  const std::uint64_t stored = a.stored();
  const std::uint64_t bits = stored >> 8;  // bytes 1 to 5: fraction and sign
  const auto magnitude =
      static_cast<std::int64_t>(((stored & 0xFF) - 1) << SixByteReal::FractionBits |
                                (bits & SixByteReal::FractionMask)) +
      1;
  return (bits >> SixByteReal::FractionBits) != 0 ? -magnitude : magnitude;
}

// a - b in units in the last place: the number of steps between neighbouring
// values from b to a, negative when a is the smaller. Zero and the smallest
// magnitudes are one step apart; a zero with stray bytes counts as zero.
constexpr std::int64_t ulpDistance(const SixByteReal& a, const SixByteReal& b) noexcept {
  return ordinal(a) - ordinal(b);
}

}  // namespace numeric
