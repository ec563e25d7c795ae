// The quick way from decimal text to a value: the first 19 significant
// digits times the truncated power of ten, in 128 bits, where that settles
// the rounding, as it does for nearly every decimal of a listing. Where it
// does not (ties, and decimals very near them) the exact way in decimal.cpp
// decides, which the tests hold this one to. Inline, for decimal.cpp alone.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "numeric/decimal_detail.hpp"

namespace numeric::detail {

// The value nearest to (-1)^sign * w * 10^j, w > 0, or to a little more
// when `more` (digits after w's were dropped, not all zero); nothing when the
// product below cannot settle it.
//
// w, shifted to fill 64 bits, times the truncated 10^j: the top 64 bits of
// the product and its middle word lack less than 2 units of that word, plus,
// for `more`, the shift's worth of 10^j: less than one unit of the first bit
// below the 40 kept ones. Rounding ties away from zero looks at that bit and
// nothing further (the rest is cut), and a shortfall can only carry into it:
// when it is set, the carry would not change the result. When it is clear,
// the bits below it must be far enough from a carry. A decimal exactly at a
// midpoint is seen just below it, and goes the exact way.
inline std::optional<Computed> parseFast(bool sign, std::uint64_t w, int j, bool more) {
  const int shift = std::countl_zero(w);
  const std::uint64_t x = w << shift;
  const Power10& g = power10(j);
  const Uint128 a = Uint128{x} * g.high;
  const Uint128 b = Uint128{x} * g.low;
  const std::uint64_t middle = lowHalf(a) + highHalf(b);
  const std::uint64_t high = highHalf(a) + static_cast<std::uint64_t>(middle < lowHalf(a));

  const int below = RoundShift - 1 + static_cast<int>(high >> 63);  // bits below the first cut
  const std::uint64_t mask = (std::uint64_t{1} << below) - 1;
  const std::uint64_t shortfall = (more ? std::uint64_t{1} << shift : 0) +  // in units of 2^64
                                  static_cast<std::uint64_t>(middle >= ~std::uint64_t{1});
  if ((high >> below & 1) == 0 && (high & mask) + shortfall > mask) return std::nullopt;

  // value = high * 2^(log2(10^j) + 1 - shift), rounded as any other.
  return normRoundPack(sign, floorLog2Pow10(j) + 1 - shift + ExpBias + RoundTop, high);
}

}  // namespace numeric::detail
