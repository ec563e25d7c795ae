// Unsigned 128-bit integers for the number type's exact arithmetic: the
// compiler's own where it has them (64-bit GCC and Clang), else two 64-bit
// words. 32-bit targets (ARM, x86) have no 128-bit integer type; the
// two-word type gives the same results there, bit for bit, with the
// operators the code uses written out on 64-bit words (the compiler splits
// those into 32-bit ones on such a target).
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace numeric::detail {

// Arithmetic modulo 2^128, as `unsigned __int128` does it: built from any
// integer as the built-in conversion does (a negative one modulo 2^128),
// converted explicitly to any integer by its low bits (to bool: whether it is
// non-zero). Shift counts are below 128 and divisors non-zero, as for the
// built-in type.
class TwoWordUint128 {
 public:
  constexpr TwoWordUint128() noexcept = default;
  // Not explicit: an integer widens to it in mixed expressions, as to the
  // built-in type.
  template <std::integral T>
  constexpr TwoWordUint128(T value) noexcept
      : high_(extension(value)), low_(static_cast<std::uint64_t>(value)) {}

  static constexpr TwoWordUint128 fromWords(std::uint64_t high, std::uint64_t low) noexcept {
    TwoWordUint128 z;
    z.high_ = high;
    z.low_ = low;
    return z;
  }
  constexpr std::uint64_t high() const noexcept { return high_; }
  constexpr std::uint64_t low() const noexcept { return low_; }

  template <std::integral T>
  constexpr explicit operator T() const noexcept {
    if constexpr (std::is_same_v<T, bool>)
      return (high_ | low_) != 0;
    else
      return static_cast<T>(low_);
  }

  // The full product of two 64-bit words, from four 32-bit ones.
  static constexpr TwoWordUint128 multiply(std::uint64_t a, std::uint64_t b) noexcept {
    constexpr std::uint64_t Low32 = 0xFFFF'FFFF;
    const std::uint64_t a0 = a & Low32, a1 = a >> 32, b0 = b & Low32, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & Low32) + (p10 & Low32);  // < 3 * 2^32
    return fromWords(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
                     middle << 32 | (p00 & Low32));
  }

  friend constexpr TwoWordUint128 operator+(TwoWordUint128 a, const TwoWordUint128& b) noexcept {
    return a += b;
  }
  friend constexpr TwoWordUint128 operator-(TwoWordUint128 a, const TwoWordUint128& b) noexcept {
    return a -= b;
  }
  friend constexpr TwoWordUint128 operator*(TwoWordUint128 a, const TwoWordUint128& b) noexcept {
    return a *= b;
  }
  friend constexpr TwoWordUint128 operator/(const TwoWordUint128& a,
                                            const TwoWordUint128& b) noexcept {
    TwoWordUint128 remainder;
    return divide(a, b, remainder);
  }
  friend constexpr TwoWordUint128 operator%(const TwoWordUint128& a,
                                            const TwoWordUint128& b) noexcept {
    TwoWordUint128 remainder;
    divide(a, b, remainder);
    return remainder;
  }
  friend constexpr TwoWordUint128 operator&(TwoWordUint128 a, const TwoWordUint128& b) noexcept {
    return a &= b;
  }
  friend constexpr TwoWordUint128 operator|(TwoWordUint128 a, const TwoWordUint128& b) noexcept {
    return a |= b;
  }
  friend constexpr TwoWordUint128 operator^(TwoWordUint128 a, const TwoWordUint128& b) noexcept {
    return a ^= b;
  }
  template <std::integral T>
  friend constexpr TwoWordUint128 operator<<(TwoWordUint128 a, T count) noexcept {
    return a <<= count;
  }
  template <std::integral T>
  friend constexpr TwoWordUint128 operator>>(TwoWordUint128 a, T count) noexcept {
    return a >>= count;
  }
  constexpr TwoWordUint128 operator~() const noexcept { return fromWords(~high_, ~low_); }
  constexpr TwoWordUint128 operator-() const noexcept { return TwoWordUint128{} - *this; }

  constexpr TwoWordUint128& operator+=(const TwoWordUint128& b) noexcept {
    low_ += b.low_;
    high_ += b.high_ + std::uint64_t{low_ < b.low_};  // the carry out of the low word
    return *this;
  }
  constexpr TwoWordUint128& operator-=(const TwoWordUint128& b) noexcept {
    const std::uint64_t borrow = low_ < b.low_;
    low_ -= b.low_;
    high_ -= b.high_ + borrow;
    return *this;
  }
  constexpr TwoWordUint128& operator*=(const TwoWordUint128& b) noexcept {
    // The high words' products fall into the high word or out of it.
    const TwoWordUint128 low = multiply(low_, b.low_);
    return *this = fromWords(low.high_ + high_ * b.low_ + low_ * b.high_, low.low_);
  }
  constexpr TwoWordUint128& operator/=(const TwoWordUint128& b) noexcept {
    return *this = *this / b;
  }
  constexpr TwoWordUint128& operator%=(const TwoWordUint128& b) noexcept {
    return *this = *this % b;
  }
  constexpr TwoWordUint128& operator&=(const TwoWordUint128& b) noexcept {
    high_ &= b.high_;
    low_ &= b.low_;
    return *this;
  }
  constexpr TwoWordUint128& operator|=(const TwoWordUint128& b) noexcept {
    high_ |= b.high_;
    low_ |= b.low_;
    return *this;
  }
  constexpr TwoWordUint128& operator^=(const TwoWordUint128& b) noexcept {
    high_ ^= b.high_;
    low_ ^= b.low_;
    return *this;
  }
  template <std::integral T>
  constexpr TwoWordUint128& operator<<=(T count) noexcept {
    const auto n = static_cast<unsigned>(count);
    if (n >= 64) {
      high_ = low_ << (n - 64);
      low_ = 0;
    } else if (n != 0) {
      high_ = high_ << n | low_ >> (64 - n);
      low_ <<= n;
    }
    return *this;
  }
  template <std::integral T>
  constexpr TwoWordUint128& operator>>=(T count) noexcept {
    const auto n = static_cast<unsigned>(count);
    if (n >= 64) {
      low_ = high_ >> (n - 64);
      high_ = 0;
    } else if (n != 0) {
      low_ = low_ >> n | high_ << (64 - n);
      high_ >>= n;
    }
    return *this;
  }

  // The high word first: the defaulted comparisons order by it, then by the low one.
  friend constexpr bool operator==(const TwoWordUint128&, const TwoWordUint128&) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(const TwoWordUint128&,
                                                    const TwoWordUint128&) noexcept = default;

 private:
  template <std::integral T>
  static constexpr std::uint64_t extension(T value) noexcept {
    if constexpr (std::is_signed_v<T>)
      return value < 0 ? ~std::uint64_t{0} : 0;
    else
      return 0;
  }

  // (high * 2^64 + low) / d for high < d, so that the quotient fits in one
  // word, and its remainder: two steps of long division in 32-bit digits
  // after d is shifted to have its top bit set, each quotient digit
  // estimated from the top two digits of the dividend and the top one of d,
  // and corrected (at most twice) with the next digit of d.
  static constexpr std::uint64_t divideWords(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                                             std::uint64_t& remainder) noexcept {
    constexpr std::uint64_t Digit = std::uint64_t{1} << 32;
    const int s = std::countl_zero(d);
    d <<= s;
    const std::uint64_t d1 = d >> 32, d0 = d & (Digit - 1);
    const std::uint64_t top = s == 0 ? high : high << s | low >> (64 - s);
    const std::uint64_t rest = low << s;
    const std::uint64_t n1 = rest >> 32, n0 = rest & (Digit - 1);

    const auto digit = [&](std::uint64_t dividend, std::uint64_t next) {
      std::uint64_t q = dividend / d1, r = dividend - q * d1;
      while (q >= Digit || q * d0 > (r << 32 | next)) {
        --q;
        r += d1;
        if (r >= Digit) break;
      }
      return q;
    };
    const std::uint64_t q1 = digit(top, n1);
    const std::uint64_t middle = (top << 32 | n1) - q1 * d;  // below d, modulo 2^64
    const std::uint64_t q0 = digit(middle, n0);
    remainder = ((middle << 32 | n0) - q0 * d) >> s;
    return q1 << 32 | q0;
  }

  // a / b, and a % b in `remainder`.
  static constexpr TwoWordUint128 divide(const TwoWordUint128& a, const TwoWordUint128& b,
                                         TwoWordUint128& remainder) noexcept {
    std::uint64_t r = 0;
    if (b.high_ == 0) {
      // A quotient up to 128 bits: its high word from a's high word alone.
      const std::uint64_t qHigh = a.high_ / b.low_;
      const std::uint64_t qLow = divideWords(a.high_ % b.low_, a.low_, b.low_, r);
      remainder = r;
      return fromWords(qHigh, qLow);
    }
    // The quotient fits in a word. Divided by b's top 64 bits (b shifted
    // left by n), a / 2 gives it or one more, after a shift back by 63 - n;
    // one less than that is the quotient or one short of it, which the
    // remainder settles.
    const int n = std::countl_zero(b.high_);
    const std::uint64_t bTop = (b << n).high_;
    const TwoWordUint128 half = a >> 1;
    std::uint64_t q = divideWords(half.high_, half.low_, bTop, r) >> (63 - n);
    if (q != 0) --q;
    remainder = a - b * q;
    if (remainder >= b) {
      ++q;
      remainder -= b;
    }
    return q;
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

// The compiler's type where there is one; the two words where there is none,
// or where a build asks for them (NUMERIC_TWO_WORD_UINT128: the tests run the
// arithmetic on them on this machine too).
#if defined(__SIZEOF_INT128__) && !defined(NUMERIC_TWO_WORD_UINT128)
__extension__ typedef unsigned __int128 Uint128;
constexpr Uint128 make128(std::uint64_t high, std::uint64_t low) noexcept {
  return Uint128{high} << 64 | low;
}
#else
using Uint128 = TwoWordUint128;
constexpr Uint128 make128(std::uint64_t high, std::uint64_t low) noexcept {
  return Uint128::fromWords(high, low);
}
#endif

// The number of bits up to and including the leading one; 0 for 0.
constexpr int bitLength(Uint128 x) noexcept {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? 128 - std::countl_zero(high)
                   : 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

}  // namespace numeric::detail
