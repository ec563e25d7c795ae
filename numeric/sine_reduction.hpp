// What both evaluations of the sine share: the fixed-point formats, the
// threshold of the tiny arguments, and the reduction of a large argument by
// the bits of 2/pi.
//
// Fixed point "Q0.128" holds values in [0, 1) as multiples of 2^-128,
// "Q1.127" values in [0, 2) as multiples of 2^-127.
#pragma once

#include <cstdint>

#include "numeric/round_pack.hpp"
#include "numeric/uint128.hpp"

namespace numeric::detail {

// Below 2^-24 the sine rounds to x itself: x - sin x < x^3/6 is at most
// 1/766 of the distance from x to the rounding boundary below it (half a
// unit in the last place, 2^-65 for x just under 2^-24, where x^3/6 is
// 2^-74.6; at a power of two the boundary is a quarter unit away and x^3/6
// smaller by 8), and sin x is never an exact boundary.
inline constexpr int TinyExp = ExpBias - 24;

// The high 128 bits of the 256-bit product a * b, less than 3 units short of
// it: the low-by-low product and the carries out of the middle words are left
// out, which saves half the work of an exact product. Each product is thus
// within 2^-125.4 in Q1.127; the accurate evaluation as a whole is within
// about 2^-100 of the sine (measured against MPFR), an error set by the
// 64-bit tail of its series (2^-64 weighed by u^3 <= 2^-36), not by these.
constexpr Uint128 mulHigh(Uint128 a, Uint128 b) noexcept {
  const auto a1 = static_cast<std::uint64_t>(a >> 64), a0 = static_cast<std::uint64_t>(a);
  const auto b1 = static_cast<std::uint64_t>(b >> 64), b0 = static_cast<std::uint64_t>(b);
  return Uint128{a1} * b1 + ((Uint128{a1} * b0) >> 64) + ((Uint128{a0} * b1) >> 64);
}

// pi/2 in Q1.127 and pi/4 in Q0.128 (the same bits), rounded down.
inline constexpr Uint128 PiOver2Q1 = make128(0xC90FDAA22168C234, 0xC4C6628B80DC1CD1);
inline constexpr Uint128 PiOver4Q0 = PiOver2Q1;

// x = N * pi/2 + r with N taken mod 4 and r = ±magnitude, magnitude in Q0.128.
struct ReducedArgument {
  unsigned quadrant;
  bool negative;
  Uint128 magnitude;
};

// |x| = sig * 2^shift, sig < 2^40, |x| > pi/4. Multiplies sig by the 192 bits
// of 2/pi that decide the two lowest integer bits and the fraction of
// |x| * 2/pi: the higher bits only add multiples of 4, and the lower ones move
// the fraction by less than 2^-150.
ReducedArgument reduceLarge(std::uint64_t sig, int shift) noexcept;

}  // namespace numeric::detail
