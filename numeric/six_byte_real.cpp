#include "numeric/six_byte_real.hpp"

#include <bit>

#include "numeric/round_pack.hpp"

namespace numeric {

using namespace detail;

namespace {

// (a * 2^shift) / b, for a quotient that fits in 64 bits (a * 2^shift <
// b * 2^64). On x86-64 the processor divides 128 bits by 64 in one
// instruction when the quotient fits; the compiler would instead call its
// library's general 128-bit division, which costs a call and its checks on
// every divide. Both give the same exact quotient.
inline std::uint64_t divideWide(std::uint64_t a, int shift, std::uint64_t b) noexcept {
  const Uint128 dividend = Uint128{a} << shift;
#if defined(__x86_64__)
  std::uint64_t quotient, remainder;
  asm("divq %[b]"
      : "=a"(quotient), "=d"(remainder)
      : "a"(static_cast<std::uint64_t>(dividend)),
        "d"(static_cast<std::uint64_t>(dividend >> 64)), [b] "rm"(b)
      : "cc");
  return quotient;
#else
  return static_cast<std::uint64_t>(dividend / b);
#endif
}

}  // namespace

SixByteReal fromInteger(std::int32_t n) noexcept {
  if (n == 0) return {};
  // Every 32-bit integer is a double, so the conversion is exact, and the
  // double's fields are the value's: the conversion finds the leading one.
  // A bit scan would find it too, but the scan instruction keeps its
  // destination when the source is zero, so it waits for whatever last wrote
  // that register: in the sample loop, the end of the previous sample's
  // sine, which put every sample after the one before instead of beside it.
  const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(n));
  const auto exp =
      static_cast<int>((bits >> DoubleFracBits) & DoubleExpMask) - DoubleBias + ExpBias;
  // At most 32 significant bits: the cut below the 40 kept is exact.
  return packFields((bits >> 63) != 0, exp, bits >> CutBits);
}

double toDouble(const SixByteReal& a) noexcept {
  if (a.isZero()) return 0.0;
  // Every value is a normal double: the same fraction below the same implied
  // one, the exponent moved to the double's bias.
  const Unpacked u = unpack(a);
  const std::uint64_t bits = (u.sign ? DoubleSign : 0) |
                             static_cast<std::uint64_t>(u.exp - ExpBias + DoubleBias)
                                 << DoubleFracBits |
                             (u.sig & FracMask) << CutBits;
  return std::bit_cast<double>(bits);
}

Computed fromDouble(double d) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const bool sign = (bits >> 63) != 0;
  const auto exp = static_cast<int>((bits >> DoubleFracBits) & DoubleExpMask);
  // NaN and the infinities have no value here: report them like a value too large.
  if (exp == static_cast<int>(DoubleExpMask)) return {SixByteReal{}, ArithmeticError::Overflow};
  // Zero and the subnormal doubles lie far below 2^-128.
  if (exp == 0) return {};
  const std::uint64_t sig = (bits & DoubleFracMask) | (std::uint64_t{1} << DoubleFracBits);
  return roundPack(sign, exp - DoubleBias + ExpBias, sig << (RoundTop - DoubleFracBits));
}

Computed divide(const SixByteReal& a, const SixByteReal& b) noexcept {
  if (b.isZero()) return {SixByteReal{}, ArithmeticError::DivisionByZero};
  if (a.isZero()) return {};
  const Unpacked ua = unpack(a);
  const Unpacked ub = unpack(b);

  int exp = ua.exp - ub.exp + ExpBias;
  std::uint64_t sigA = ua.sig;
  if (sigA < ub.sig) {  // make 1 <= sigA / sigB < 2
    sigA <<= 1;
    --exp;
  }
  // The quotient to 42 bits (40 kept bits, the cut bit and one more: no
  // more, as dividers take longer for every further bit), then moved so that
  // its leading one is at bit 62. The remainder is not needed: rounding looks
  // at the cut bit only, and a quotient of two 40-bit significands is never
  // exactly halfway.
  constexpr int QuotientBits = 42;
  const std::uint64_t sig = divideWide(sigA, QuotientBits - 1, ub.sig)
                            << (RoundTop - (QuotientBits - 1));
  return roundPack(ua.sign != ub.sign, exp, sig);
}

}  // namespace numeric
