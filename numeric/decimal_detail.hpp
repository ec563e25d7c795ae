// The internals that both ways to decimal text share, the quick ones
// (shortest_fast.hpp, parse_fast.hpp) and the exact ones (decimal.cpp):
// powers of ten in 128 bits, the scale of each exponent, and how the
// shortest decimal's digits are chosen from a scaled value. Included by
// decimal.cpp alone, and by the tests that hold each quick way to its exact
// one (the functions at the end).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "numeric/decimal.hpp"
#include "numeric/round_pack.hpp"

namespace numeric::detail {

template <typename T, std::size_t Count>
constexpr std::array<T, Count> powers(unsigned base) {
  std::array<T, Count> p{};
  T v = 1;
  for (auto& x : p) {
    x = v;
    v = v * base;
  }
  return p;
}

inline constexpr auto Pow5 = powers<Uint128, 56>(5);          // 5^55 < 2^128
inline constexpr auto Pow10 = powers<std::uint64_t, 20>(10);  // 10^19 < 2^64

constexpr std::uint64_t highHalf(Uint128 x) { return static_cast<std::uint64_t>(x >> 64); }
constexpr std::uint64_t lowHalf(Uint128 x) { return static_cast<std::uint64_t>(x); }

// ============================================================================
// Powers of ten in 128 bits
// ============================================================================

// floor(log2(10^j)), floor(log10(2^e)) and floor(log10(3/4 * 2^e)), each
// right for |j| and |e| far beyond the values' range (the first is checked
// below against the powers themselves).
constexpr int floorLog2Pow10(int j) { return (j * 1'741'647) >> 19; }
constexpr int floorLog10Pow2(int e) { return (e * 78'913) >> 18; }
constexpr int floorLog10ThreeQuartersPow2(int e) { return (e * 1'262'611 - 524'031) >> 22; }

// 10^j as g * 2^(floorLog2Pow10(j) - 127), g a 128-bit integer with its top
// bit set: exact for j >= 0 (5^j fits), truncated for j < 0, so never above.
struct Power10 {
  std::uint64_t high, low;  // g's two halves
};

// The range of j: the shortest decimal scales by 10^-26 to 10^51, parsing by
// 10^-55 to 10^51.
inline constexpr int Pow10Min = -55, Pow10Max = 51;

constexpr Power10 power10Of(int j) {
  if (j >= 0) {
    const Uint128 g = Pow5[static_cast<std::size_t>(j)]
                      << (128 - bitLength(Pow5[static_cast<std::size_t>(j)]));
    return {highHalf(g), lowHalf(g)};
  }
  // floor(2^(127 + L) / 5^-j) for 5^-j of L bits, by long division one bit
  // at a time. The remainder stays below 5^-j < 2^128; a carry out of its
  // doubling means it is at least 2^128, above the divisor.
  const Uint128 divisor = Pow5[static_cast<std::size_t>(-j)];
  const int steps = 127 + bitLength(divisor);
  Uint128 remainder = 1, quotient = 0;
  for (int i = 0; i < steps; ++i) {
    const bool carry = (remainder >> 127) != 0;
    remainder = remainder << 1;
    quotient = quotient << 1;
    if (carry || remainder >= divisor) {
      remainder = remainder - divisor;
      quotient = quotient | 1;
    }
  }
  return {highHalf(quotient), lowHalf(quotient)};
}

constexpr std::array<Power10, Pow10Max - Pow10Min + 1> makePowers10() {
  std::array<Power10, Pow10Max - Pow10Min + 1> table{};
  for (int j = Pow10Min; j <= Pow10Max; ++j)
    table[static_cast<std::size_t>(j - Pow10Min)] = power10Of(j);
  return table;
}
inline constexpr auto Powers10 = makePowers10();

inline const Power10& power10(int j) { return Powers10[static_cast<std::size_t>(j - Pow10Min)]; }

// floorLog2Pow10 is exact on the table's range: 10^j lies in [2^b, 2^(b+1)).
constexpr bool log2FormulaHolds() {
  for (int j = Pow10Min; j <= Pow10Max; ++j) {
    const Uint128 p = Pow5[static_cast<std::size_t>(j < 0 ? -j : j)];
    const int exact = j >= 0 ? j + bitLength(p) - 1 : j - bitLength(p);
    if (floorLog2Pow10(j) != exact) return false;
  }
  return true;
}
static_assert(log2FormulaHolds());

// ============================================================================
// The shortest decimal: what both ways share
// ============================================================================

// A value is c * 2^q, c of 40 bits with the top one set.
inline constexpr int QMin = 1 - ExpBias - FracBits, QMax = ExpMax - ExpBias - FracBits;

// The decimal exponent k of the digits for c * 2^q, and the shift h that puts
// the scaled value's binary point at bit 128 of the product (below).
struct Scale {
  int k, h;
};

constexpr Scale scaleOf(int q, bool closerBelow) {
  const int k = closerBelow ? floorLog10ThreeQuartersPow2(q) : floorLog10Pow2(q);
  return {k, q + floorLog2Pow10(-k) + 1};
}

// Every exponent's scale has its power of ten in the table, a shift of 1 to 4
// (the shifted bound stays below 2^47), and, for the truncated powers, room to
// add one to the low half without a carry.
constexpr bool scalesFit() {
  for (int q = QMin; q <= QMax; ++q) {
    for (const bool closerBelow : {false, true}) {
      const Scale s = scaleOf(q, closerBelow);
      if (-s.k < Pow10Min || -s.k > Pow10Max || s.h < 1 || s.h > 4) return false;
      if (s.k > 0 && Powers10[static_cast<std::size_t>(-s.k - Pow10Min)].low == ~std::uint64_t{0})
        return false;
    }
  }
  return true;
}
static_assert(scalesFit());

// Four times a value over 10^k and the two ends of its range (below), each
// rounded down with its lowest bit set when a fraction was left over (the
// bit is free: a multiple of 4 is what they are compared with, and against
// it the odd bit says as much as the exact value does).
struct Scaled {
  std::uint64_t value, lower, upper;
};

// a when `condition` holds, else b, by masks rather than a branch: the choice
// below follows the value's digits, which no predictor learns (the compiler
// makes the one before it a conditional move by itself).
constexpr std::uint64_t select(bool condition, std::uint64_t a, std::uint64_t b) {
  const std::uint64_t mask = 0 - static_cast<std::uint64_t>(condition);
  return (a & mask) | (b & ~mask);
}

// The shortest decimal's digits at 10^k, possibly followed by zeros: 12 to
// 14 of them, within 10 of the value over 10^k, which lies in [c, 10c) (in
// [4c / 3, 40c / 3) below a power of two).
inline std::uint64_t digitsIn(const Scaled& scaled, bool closerBelow) {
  const std::uint64_t v = scaled.value, lower = scaled.lower, upper = scaled.upper;
  // Of the multiples of 10^k, the one nearest to the value, half away from
  // zero: the range has the value in its middle and is at least 10^k wide, so
  // that one is in it. Below a power of two the range is narrower below the
  // value: there the one of the two around the value that is in it, or of
  // both the nearer.
  const std::uint64_t s = v >> 2;  // floor(value / 10^k)
  std::uint64_t digits = (v + 2) >> 2;
  if (closerBelow) {
    const bool belowIn = lower <= 4 * s, aboveIn = 4 * (s + 1) < upper;
    if (belowIn != aboveIn) digits = aboveIn ? s + 1 : s;
  }
  // But a multiple of 10^(k + 1) in the range has fewer digits: one of the
  // two around the value, when one of them is in (never both).
  const std::uint64_t tens = s / 10;
  digits = lower <= 40 * tens ? 10 * tens : digits;
  return select(40 * (tens + 1) < upper, 10 * (tens + 1), digits);
}

// The shortest decimal of a value other than zero, its digits possibly
// followed by zeros, and how many digits that is (12 to 14).
struct Shortest {
  Decimal decimal;
  int count;
};

// ============================================================================
// Each quick way and the exact one it must agree with
// ============================================================================

// The shortest decimal of a value other than zero: quickly (shortest_fast.hpp),
// nothing where its one 64-bit power cannot settle the digits; exactly
// (decimal.cpp), always. shortestDecimal takes the first where it gives them.
std::optional<Decimal> shortestQuickly(const SixByteReal& a) noexcept;
Decimal shortestExactly(const SixByteReal& a) noexcept;

// The value of a decimal text (parseDecimal's syntax): quickly from its
// first 19 significant digits (parse_fast.hpp), nothing where they cannot
// settle the rounding or the decimal lies beyond the table of powers;
// exactly (decimal.cpp), always. Nothing for a text that is no decimal.
std::optional<Computed> parseQuickly(std::string_view text) noexcept;
std::optional<Computed> parseExactly(std::string_view text) noexcept;

}  // namespace numeric::detail
