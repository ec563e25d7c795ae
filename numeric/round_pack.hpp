// The one rounding point of the number type, shared by its operations, and
// the same rounding on a double's bits for the sine's results, which need no
// range checks.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "numeric/ieee_doubles.hpp"  // every source of the number type includes this one
#include "numeric/six_byte_real.hpp"
#include "numeric/uint128.hpp"

namespace numeric::detail {

inline constexpr int ExpBias = SixByteReal::ExponentBias;
inline constexpr int ExpMax = SixByteReal::ExponentMax;
inline constexpr int FracBits = SixByteReal::FractionBits;  // the leading one is implied
inline constexpr std::uint64_t ImpliedBit = std::uint64_t{1} << FracBits;
inline constexpr std::uint64_t FracMask = SixByteReal::FractionMask;

// IEEE double precision: the fields of its bits. Every value is a normal
// double; the double's 52 fraction bits are the value's 39 and CutBits more,
// which a rounding to 40 bits cuts.
inline constexpr int DoubleFracBits = 52;
inline constexpr int DoubleBias = 1023;
inline constexpr std::uint64_t DoubleExpMask = 0x7FF;
inline constexpr std::uint64_t DoubleSign = std::uint64_t{1} << 63;
inline constexpr std::uint64_t DoubleFracMask = (std::uint64_t{1} << DoubleFracBits) - 1;
inline constexpr int CutBits = DoubleFracBits - FracBits;  // 13

// A significand handed to roundPack has its leading one at bit 62: the 40
// kept bits are 62..23 and bit 22 is the first bit below them. Bit 63 is free
// for the carry out of rounding.
inline constexpr int RoundTop = 62;
inline constexpr int RoundShift = RoundTop - FracBits;  // 23
inline constexpr std::uint64_t RoundHalf = std::uint64_t{1} << (RoundShift - 1);

// A non-zero value taken apart: (-1)^sign * sig * 2^(exp - ExpBias - FracBits),
// sig holding 40 bits with the top one set.
struct Unpacked {
  bool sign;
  int exp;
  std::uint64_t sig;
};

constexpr Unpacked unpack(const SixByteReal& a) noexcept {
  const std::uint64_t stored = a.stored();
  const std::uint64_t bits = stored >> 8;  // bytes 1 to 5: fraction and sign
  return {(bits >> FracBits) != 0, static_cast<int>(stored & 0xFF), (bits & FracMask) | ImpliedBit};
}

// The fields put together as they are, nothing rounded or checked: exp in
// 1..255, sig with its top bit at FracBits.
constexpr SixByteReal packFields(bool sign, int exp, std::uint64_t sig) noexcept {
  // The fraction goes in last: it is the part that comes latest.
  const std::uint64_t signAndExp =
      std::uint64_t{sign} << (FracBits + 8) | static_cast<std::uint64_t>(exp);
  return SixByteReal::fromStored((sig & FracMask) << 8 | signAndExp);
}

// Rounds (-1)^sign * sig * 2^(exp - ExpBias - RoundTop), sig in [2^62, 2^63),
// to 40 bits and packs it. Ties away from zero: add half a unit and cut, never
// clear the low bit; the bits below the first cut bit play no part. Overflow
// and underflow are decided here, after the cut, and nowhere else.
constexpr Computed roundPack(bool sign, int exp, std::uint64_t sig) noexcept {
  sig += RoundHalf;
  // A carry out of 40 bits makes the kept bits 2^40: one more in the
  // exponent, and the fraction below the implied one is 0 either way, so
  // neither needs a branch.
  exp += static_cast<int>(sig >> (RoundTop + 1));
  if (exp < 1) return {};
  if (exp > ExpMax) return {SixByteReal{}, ArithmeticError::Overflow};
  return {packFields(sign, exp, sig >> RoundShift)};
}

// roundPack's rounding done on the bits of a normal double instead, for a
// result that is known to lie in range: half a unit of the 40th significant
// bit (bit 12 of the fraction) added to the magnitude's bits, and the 13 bits
// below the kept ones cut. A carry out of the fraction runs on into the
// exponent field, as a carry out of 40 bits must. Nothing is checked: the
// caller vouches that the exponent stays within 1..255.
constexpr SixByteReal packDoubleInRange(bool sign, std::uint64_t bits) noexcept {
  const std::uint64_t magnitude = (bits & ~DoubleSign) + (std::uint64_t{1} << (CutBits - 1));
  const auto exp = static_cast<int>(magnitude >> DoubleFracBits) - DoubleBias + ExpBias;
  return packFields(sign, exp, magnitude >> CutBits);
}

// roundPack for any non-zero sig: shifts its leading one to bit 62 first.
constexpr Computed normRoundPack(bool sign, int exp, std::uint64_t sig) noexcept {
  const int shift = std::countl_zero(sig) - 1;
  if (shift >= 0) return roundPack(sign, exp - shift, sig << shift);
  return roundPack(sign, exp + 1, sig >> 1);  // only the lowest bit is lost: it is below the cut
}

// The two evaluations that sine chooses between, for tests to check on their
// own. fastSine gives the sine when its evaluation in doubles settles the
// rounding, and nothing when sine falls back on accurateSine (and for zero
// and arguments below 2^-24, which need neither). accurateSine always gives
// the sine, from the evaluation in 128-bit fixed point.
std::optional<SixByteReal> fastSine(const SixByteReal& a) noexcept;
SixByteReal accurateSine(const SixByteReal& a) noexcept;

}  // namespace numeric::detail
