// The sine, in 128-bit fixed point on integers, rounded once to 40 bits.
//
// Phases: unpack; tiny and zero arguments; reduction to r = x - N*pi/2 with
// |r| <= pi/4 using the bits of 2/pi; the sine or cosine series of r; one
// rounding. Fixed point "Q0.128" holds values in [0, 1) as multiples of
// 2^-128, "Q1.127" values in [0, 2) as multiples of 2^-127.
#include <array>
#include <bit>

#include "numeric/round_pack.hpp"
#include "numeric/six_byte_real.hpp"

namespace numeric {

using namespace detail;

namespace {

constexpr Uint128 make128(std::uint64_t high, std::uint64_t low) {
  return Uint128{high} << 64 | low;
}

// The high 128 bits of the 256-bit product a * b, exact (rounded down).
constexpr Uint128 mulHigh(Uint128 a, Uint128 b) {
  const auto a1 = static_cast<std::uint64_t>(a >> 64), a0 = static_cast<std::uint64_t>(a);
  const auto b1 = static_cast<std::uint64_t>(b >> 64), b0 = static_cast<std::uint64_t>(b);
  const Uint128 low = Uint128{a0} * b0, mid1 = Uint128{a1} * b0, mid2 = Uint128{a0} * b1;
  const Uint128 carry = (low >> 64) + static_cast<std::uint64_t>(mid1) + static_cast<std::uint64_t>(mid2);
  return Uint128{a1} * b1 + (mid1 >> 64) + (mid2 >> 64) + (carry >> 64);
}

// ============================================================================
// Constants
// ============================================================================

inline constexpr Uint128 OneQ1 = Uint128{1} << 127;

// pi/2 in Q1.127 and pi/4 in Q0.128 (the same bits), rounded down.
inline constexpr Uint128 PiOver2Q1 = make128(0xC90FDAA22168C234, 0xC4C6628B80DC1CD1);
inline constexpr Uint128 PiOver4Q0 = PiOver2Q1;

// The binary fraction of 2/pi, 320 bits, after one word of zeros that stands
// for its integer bits: bit i of the fraction (i = 1 first) is bit 63 + i of
// this sequence, words most significant first.
inline constexpr std::array<std::uint64_t, 6> TwoOverPi = {
    0x0000000000000000, 0xA2F9836E4E441529, 0xFC2757D1F534DDC0,
    0xDB6295993C439041, 0xFE5163ABDEBBC561, 0xB7246E3A424DD2E0,
};

// 1/n! in Q1.127 for n = First, First + 2, ... (rounded down).
template <std::size_t Count>
constexpr std::array<Uint128, Count> inverseFactorials(unsigned first) {
  std::array<Uint128, Count> c{};
  Uint128 factorial = 1;
  for (unsigned n = 2; n <= first; ++n) factorial *= n;
  for (std::size_t i = 0; i < Count; ++i) {
    c[i] = OneQ1 / factorial;
    const unsigned n = first + 2 * static_cast<unsigned>(i);
    factorial *= Uint128{n + 1} * (n + 2);
  }
  return c;
}

// sin r = r * (1/1! - u/3! + u^2/5! - ...) and cos r = 1/0! - u/2! + u^2/4! - ...,
// u = r^2 <= (pi/4)^2. The first omitted terms are below 2^-122.
inline constexpr auto SineSeries = inverseFactorials<15>(1);    // 1/1! ... 1/29!
inline constexpr auto CosineSeries = inverseFactorials<16>(0);  // 1/0! ... 1/30!

// ============================================================================
// Reduction
// ============================================================================

// x = N * pi/2 + r with N taken mod 4 and r = ±magnitude, magnitude in Q0.128.
struct Reduced {
  unsigned quadrant;
  bool negative;
  Uint128 magnitude;
};

// |x| = sig * 2^shift, sig < 2^40, |x| > pi/4. Multiplies sig by the 192 bits
// of 2/pi that decide the two lowest integer bits and the fraction of
// |x| * 2/pi: the higher bits only add multiples of 4, and the lower ones move
// the fraction by less than 2^-150.
Reduced reduceLarge(std::uint64_t sig, int shift) {
  // The window starts at fraction bit shift - 1, so the product has exactly
  // 190 fraction bits; a leading word of zeros covers shift >= -62.
  const auto offset = static_cast<unsigned>(shift + 62);
  const unsigned word = offset / 64, bit = offset % 64;
  std::array<std::uint64_t, 3> w{};
  for (unsigned j = 0; j < 3; ++j) {
    w[j] = TwoOverPi[word + j] << bit;
    if (bit != 0) w[j] |= TwoOverPi[word + j + 1] >> (64 - bit);
  }

  // The 232-bit product sig * w as four 64-bit limbs, least significant first.
  const Uint128 p2 = Uint128{sig} * w[2], p1 = Uint128{sig} * w[1], p0 = Uint128{sig} * w[0];
  const auto l0 = static_cast<std::uint64_t>(p2);
  Uint128 t = (p2 >> 64) + static_cast<std::uint64_t>(p1);
  const auto l1 = static_cast<std::uint64_t>(t);
  t = (t >> 64) + (p1 >> 64) + static_cast<std::uint64_t>(p0);
  const auto l2 = static_cast<std::uint64_t>(t);

  // Integer bits 191..190 are N mod 4; bits 189..62 the fraction in Q0.128.
  constexpr std::uint64_t Low62 = (std::uint64_t{1} << 62) - 1;
  Reduced z{static_cast<unsigned>(l2 >> 62),
            false,
            Uint128{l2 & Low62} << 66 | Uint128{l1} << 2 | l0 >> 62};
  if (z.magnitude >> 127) {  // fraction >= 1/2: round N up, r = (fraction - 1) * pi/2
    z.quadrant = (z.quadrant + 1) % 4;
    z.negative = true;
    z.magnitude = -z.magnitude;
  }
  // |fraction| <= 1/2, so |r| <= pi/4 < 1: from Q1.127 back to Q0.128.
  z.magnitude = mulHigh(z.magnitude, PiOver2Q1) << 1;
  return z;
}

// ============================================================================
// Series
// ============================================================================

// c[0] - u * (c[1] - u * (c[2] - ...)) in Q1.127; u in Q0.128. Every bracket
// stays positive because each term is far larger than u times the next.
template <std::size_t Count>
Uint128 series(const std::array<Uint128, Count>& c, Uint128 u) {
  Uint128 z = c[Count - 1];
  for (std::size_t i = Count - 1; i-- > 0;) z = c[i] - mulHigh(u, z);
  return z;
}

}  // namespace

SixByteReal sine(const SixByteReal& a) noexcept {
  if (a.isZero()) return {};
  const Unpacked x = unpack(a);

  // Below 2^-24, x^3/6 is under a thousandth of the distance from x to the
  // rounding boundary next to it: the sine rounds to x itself.
  constexpr int TinyExp = ExpBias - 24;
  if (x.exp < TinyExp) return a;

  const int shift = x.exp - ExpBias - FracBits;  // |x| = x.sig * 2^shift
  Reduced r{0, false, 0};
  if (x.exp < ExpBias) r.magnitude = Uint128{x.sig} << (128 + shift);  // exact: shift >= -63
  if (x.exp >= ExpBias || r.magnitude > PiOver4Q0) r = reduceLarge(x.sig, shift);

  // sin(N*pi/2 + r) is sin r, cos r, -sin r, -cos r for N mod 4 = 0, 1, 2, 3.
  const Uint128 u = mulHigh(r.magnitude, r.magnitude);
  const bool useCosine = (r.quadrant & 1) != 0;
  const Uint128 z = useCosine ? series(CosineSeries, u) : mulHigh(r.magnitude, series(SineSeries, u));
  const bool sign = (x.sign != (r.quadrant >= 2)) != (r.negative && !useCosine);
  if (z == 0) return {};

  // z * 2^-127, normalised to a 63-bit significand for the one rounding.
  const auto high = static_cast<std::uint64_t>(z >> 64);
  const int top = high != 0 ? 127 - std::countl_zero(high)
                            : 63 - std::countl_zero(static_cast<std::uint64_t>(z));
  const auto sig = top >= RoundTop ? static_cast<std::uint64_t>(z >> (top - RoundTop))
                                   : static_cast<std::uint64_t>(z) << (RoundTop - top);
  return roundPack(sign, top + 2, sig).value;
}

}  // namespace numeric
