// The quick way to the shortest decimal: one 64-bit power of ten for each
// exponent byte, and a test that its products settle the digits, which they
// do for nearly every value but the large integers (whose products come out
// whole). Where they do not (and for the powers of two) the exact way in
// decimal.cpp decides, which the tests hold this one to. Inline: it is the path of nearly every
// value, and decimal.cpp alone includes it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "numeric/decimal_detail.hpp"

namespace numeric::detail {

// The same for each exponent byte from one 64-bit power, the top of 10^-k's
// 128 bits shifted right by 4 - h: with the significand shifted left by 6
// rather than by 2 + h the product is the same but for the bits dropped,
// short of the exact one by less than 2^-18. The ends are the value's
// product less and plus `half`, 32 times the power, exactly.
//
// And how many digits the shortest decimal has at 10^k (12 to 14, zeros
// after them included): `count`, or one more from `tenfold` on. The value
// over 10^k is c * r, r = 2^q / 10^k in [1, 10), and the digits are within
// 10 of it: below 2^41 + 10 < 10^13 when r < 2, and from 2^40 - 10 > 10^12
// on when r >= 2, for every c other than 2^39 (a power of two, worked out in
// full). r < 2 when a power of ten lies in (2^(q - 1), 2^q].
struct QuickScale {
  std::uint64_t g, halfLow, halfHigh, tenfold;
  int k, count;
};

constexpr std::array<QuickScale, 256> makeQuickScales() {
  std::array<QuickScale, 256> table{};
  for (int e = 1; e <= ExpMax; ++e) {
    const int q = e - ExpBias - FracBits;
    const Scale s = scaleOf(q, false);
    const Power10 p = power10Of(-s.k);
    const std::uint64_t g = lowHalf((Uint128{p.high} << 64 | p.low) >> (68 - s.h));
    const bool belowTwo = floorLog10Pow2(q - 1) < s.k;
    table[static_cast<std::size_t>(e)] = {
        g, g << 5, g >> 59, belowTwo ? Pow10[12] : Pow10[13], s.k, belowTwo ? 12 : 13};
  }
  return table;
}
inline constexpr auto QuickScales = makeQuickScales();

// The shortest decimal from the one 64-bit power: when its products have
// fractions clear of 0 and of 1 - 2^-18, as they nearly always do, the exact
// ones have fractions too, and the same whole parts. Nothing for the rest
// and for the powers of two.
inline std::optional<Shortest> shortestQuickly(const Unpacked& u) noexcept {
  if (u.sig == ImpliedBit) return std::nullopt;
  const QuickScale& s = QuickScales[static_cast<std::size_t>(u.exp)];
  const Uint128 value = Uint128{u.sig << 6} * s.g;
  const Uint128 half = Uint128{s.halfHigh} << 64 | s.halfLow;
  const Uint128 lower = value - half, upper = value + half;
  // A fraction f (in units of 2^-64) is clear when 2^64 - f is 2^46 or more:
  // the exact fraction, above f and below f + 2^46, is then below 1.
  const auto clear = [](const Uint128& x) { return (0 - lowHalf(x)) >> 46; };
  if (clear(value) * clear(lower) * clear(upper) == 0) return std::nullopt;
  const Scaled scaled{highHalf(value) | 1, highHalf(lower) | 1, highHalf(upper) | 1};
  const std::uint64_t digits = digitsIn(scaled, false);
  return Shortest{{digits, s.k, u.sign}, s.count + static_cast<int>(digits >= s.tenfold)};
}

}  // namespace numeric::detail
