// SixByteReal: the six-byte floating-point number of the sample file, and its
// arithmetic done on integers.
//
// Stored form, byte 0 first: byte 0 is the exponent with bias 129 (0 means the
// value is zero, whatever the other bytes hold); bytes 1 to 5, read as one
// little-endian 40-bit integer, hold a 39-bit fraction below an implied
// leading one and the sign in the top bit. There are no infinities, NaNs or
// subnormal numbers. Results are rounded to nearest, ties away from zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace numeric {

// The run-time error numbers that the arithmetic can give back.
enum class ArithmeticError : std::uint16_t {
  None = 0,
  DivisionByZero = 200,
  Overflow = 205,
};

class SixByteReal {
 public:
  // The layout of the stored form.
  static constexpr std::size_t StoredSize = 6;  // bytes
  static constexpr int FractionBits = 39;       // stored below the implied leading one
  static constexpr std::uint64_t FractionMask = (std::uint64_t{1} << FractionBits) - 1;
  static constexpr int ExponentBias = 129;  // the exponent byte of 1.0
  static constexpr int ExponentMax = 255;   // the largest exponent byte

  using Bytes = std::array<std::uint8_t, StoredSize>;

  // Zero: six zero bytes.
  constexpr SixByteReal() noexcept = default;

  // The stored form as one 48-bit integer: byte i in bits 8i to 8i + 7.
  static constexpr SixByteReal fromStored(std::uint64_t stored) noexcept {
    SixByteReal a;
    a.stored_ = stored & 0xFFFF'FFFF'FFFF;
    return a;
  }
  constexpr std::uint64_t stored() const noexcept { return stored_; }

  constexpr bool isZero() const noexcept { return (stored_ & 0xFF) == 0; }

  // Equal stored forms; a zero with stray bytes is not the same stored form
  // as six zero bytes.
  friend constexpr bool operator==(const SixByteReal&, const SixByteReal&) = default;

 private:
  std::uint64_t stored_ = 0;  // held in a register-sized word; only 48 bits are used
};

// A value, or the run-time error that prevented it (the value is then zero).
struct Computed {
  SixByteReal value;
  ArithmeticError error = ArithmeticError::None;

  constexpr bool ok() const noexcept { return error == ArithmeticError::None; }
};

// The stored form, byte 0 first, in both directions; nothing is checked. Each
// byte is put in and taken out by its place in the 48-bit integer, whatever
// the host's byte order.
constexpr SixByteReal fromBytes(const SixByteReal::Bytes& bytes) noexcept {
  std::uint64_t stored = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) stored |= std::uint64_t{bytes[i]} << (8 * i);
  return SixByteReal::fromStored(stored);
}
constexpr SixByteReal::Bytes toBytes(const SixByteReal& a) noexcept {
  SixByteReal::Bytes b{};
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<std::uint8_t>(a.stored() >> (8 * i));
  return b;
}

// The stored form written at `out`, straight from the integer: the compiler
// makes the bytes one store or two, where a copy of toBytes's array would
// read back bytes just written one at a time, a read that must wait.
inline void writeBytes(const SixByteReal& a, char* out) noexcept {
  for (std::size_t i = 0; i < sizeof(SixByteReal::Bytes); ++i)
    out[i] = static_cast<char>(a.stored() >> (8 * i));
}

// Any signed 32-bit integer, exactly.
SixByteReal fromInteger(std::int32_t n) noexcept;

// The exact double of a value (every SixByteReal is a double).
double toDouble(const SixByteReal& a) noexcept;

// A double rounded to 40 bits. Zero of either sign and magnitudes that round
// below 2^-128 give zero; NaN, infinities and magnitudes that round above the
// largest value give ArithmeticError::Overflow.
Computed fromDouble(double d) noexcept;

// a / b rounded to the nearest value. A zero divisor gives
// ArithmeticError::DivisionByZero (checked before the dividend, so 0/0 too);
// a quotient above the largest value gives ArithmeticError::Overflow; one
// below 2^-128 gives zero.
Computed divide(const SixByteReal& a, const SixByteReal& b) noexcept;

// The sine of a in radians, rounded once to 40 bits (nearest, ties away).
// An evaluation in doubles, with an error proven below 3 units in the last
// place of a double, settles the rounding whenever no rounding boundary lies
// that close: there the result is the correctly rounded sine. The few others go to an
// evaluation in 128-bit fixed point, within about 2^-100 of the sine
// (measured) and within 2^-124 from its reduction, which uses 190 bits of
// 2/pi for every argument, however large: about 2^-99 of the result's
// magnitude, but near the zeros of the sine, where the result is small,
// less (about 2^-83 below 2^20). It is the correctly rounded sine unless the
// exact one lies closer than that to a boundary: it is for every sample
// argument and every argument tested, the hardest found included. Integer
// arithmetic and IEEE double operations only (no fused or reordered ones,
// no library functions): the same bits on every host.
SixByteReal sine(const SixByteReal& a) noexcept;

}  // namespace numeric
