// The exact reduction of a large argument: x = N * pi/2 + r, |r| <= pi/4,
// from a window of the bits of 2/pi, on integers.
#include "numeric/sine_reduction.hpp"

#include <array>
#include <cstdint>

namespace numeric::detail {

namespace {

// The binary fraction of 2/pi, 320 bits, after one word of zeros that stands
// for its integer bits: bit i of the fraction (i = 1 first) is bit 63 + i of
// this sequence, words most significant first.
inline constexpr std::array<std::uint64_t, 6> TwoOverPi = {
    0x0000000000000000, 0xA2F9836E4E441529, 0xFC2757D1F534DDC0,
    0xDB6295993C439041, 0xFE5163ABDEBBC561, 0xB7246E3A424DD2E0,
};

}  // namespace

ReducedArgument reduceLarge(std::uint64_t sig, int shift) noexcept {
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
  ReducedArgument z{static_cast<unsigned>(l2 >> 62), false,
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

}  // namespace numeric::detail
