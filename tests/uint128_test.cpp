// The two-word 128-bit integer of the 32-bit targets, checked operator by
// operator against the compiler's unsigned __int128 where there is one, and
// on the 32-bit targets, which have none, against a plain reference of four
// 32-bit digits (itself checked against unsigned __int128 here).
#include "numeric/uint128.hpp"

#include <gtest/gtest.h>

#include <array>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using numeric::detail::TwoWordUint128;

// Arithmetic modulo 2^128 the slow and obvious way: four 32-bit digits,
// shifts one bit at a time, the schoolbook product and the binary long
// division. It converts as the built-in type does: from any integer
// (a negative one modulo 2^128), to any integer by its low bits.
class FourDigits {
 public:
  constexpr FourDigits() = default;
  template <std::integral T>
  constexpr FourDigits(T value) {  // NOLINT(google-explicit-constructor): as the built-in type
    const auto low = static_cast<std::uint64_t>(value);
    const std::uint32_t extension = value < 0 ? 0xFFFF'FFFF : 0;
    d_ = {static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(low >> 32), extension,
          extension};
  }
  template <std::integral T>
  constexpr explicit operator T() const {
    if constexpr (std::is_same_v<T, bool>)
      return (d_[0] | d_[1] | d_[2] | d_[3]) != 0;
    else
      return static_cast<T>(std::uint64_t{d_[1]} << 32 | d_[0]);
  }

  friend constexpr FourDigits operator~(FourDigits a) {
    for (std::uint32_t& d : a.d_) d = ~d;
    return a;
  }
  friend constexpr FourDigits operator+(const FourDigits& a, const FourDigits& b) {
    FourDigits z;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint64_t sum = std::uint64_t{a.d_[i]} + b.d_[i] + carry;
      z.d_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    return z;
  }
  friend constexpr FourDigits operator-(const FourDigits& a) { return ~a + 1; }
  friend constexpr FourDigits operator-(const FourDigits& a, const FourDigits& b) { return a + -b; }
  friend constexpr FourDigits operator*(const FourDigits& a, const FourDigits& b) {
    FourDigits z;
    for (std::size_t i = 0; i < 4; ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; i + j < 4; ++j) {
        const std::uint64_t t = std::uint64_t{a.d_[i]} * b.d_[j] + z.d_[i + j] + carry;
        z.d_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
    }
    return z;
  }
  template <std::integral N>
  friend constexpr FourDigits operator<<(FourDigits a, N n) {
    for (; n > 0; --n) {
      for (std::size_t i = 3; i > 0; --i) a.d_[i] = a.d_[i] << 1 | a.d_[i - 1] >> 31;
      a.d_[0] <<= 1;
    }
    return a;
  }
  template <std::integral N>
  friend constexpr FourDigits operator>>(FourDigits a, N n) {
    for (; n > 0; --n) {
      for (std::size_t i = 0; i < 3; ++i) a.d_[i] = a.d_[i] >> 1 | a.d_[i + 1] << 31;
      a.d_[3] >>= 1;
    }
    return a;
  }
  friend constexpr FourDigits operator&(FourDigits a, const FourDigits& b) {
    for (std::size_t i = 0; i < 4; ++i) a.d_[i] &= b.d_[i];
    return a;
  }
  friend constexpr FourDigits operator|(FourDigits a, const FourDigits& b) {
    for (std::size_t i = 0; i < 4; ++i) a.d_[i] |= b.d_[i];
    return a;
  }
  friend constexpr FourDigits operator^(FourDigits a, const FourDigits& b) {
    for (std::size_t i = 0; i < 4; ++i) a.d_[i] ^= b.d_[i];
    return a;
  }
  friend constexpr bool operator==(const FourDigits& a, const FourDigits& b) = default;
  friend constexpr bool operator<(const FourDigits& a, const FourDigits& b) {
    for (std::size_t i = 4; i-- > 0;)
      if (a.d_[i] != b.d_[i]) return a.d_[i] < b.d_[i];
    return false;
  }
  friend constexpr bool operator>=(const FourDigits& a, const FourDigits& b) { return !(a < b); }
  // Quotient and remainder, a bit at a time from the top.
  static constexpr std::pair<FourDigits, FourDigits> divide(const FourDigits& a,
                                                            const FourDigits& b) {
    FourDigits quotient, remainder;
    for (int bit = 127; bit >= 0; --bit) {
      remainder = remainder << 1 | (a >> bit & 1);
      quotient = quotient << 1;
      if (remainder >= b) {
        remainder = remainder - b;
        quotient = quotient | 1;
      }
    }
    return {quotient, remainder};
  }
  friend constexpr FourDigits operator/(const FourDigits& a, const FourDigits& b) {
    return divide(a, b).first;
  }
  friend constexpr FourDigits operator%(const FourDigits& a, const FourDigits& b) {
    return divide(a, b).second;
  }
  friend constexpr FourDigits& operator+=(FourDigits& a, const FourDigits& b) { return a = a + b; }
  friend constexpr FourDigits& operator-=(FourDigits& a, const FourDigits& b) { return a = a - b; }
  friend constexpr FourDigits& operator*=(FourDigits& a, const FourDigits& b) { return a = a * b; }
  friend constexpr FourDigits& operator/=(FourDigits& a, const FourDigits& b) { return a = a / b; }
  friend constexpr FourDigits& operator%=(FourDigits& a, const FourDigits& b) { return a = a % b; }
  friend constexpr FourDigits& operator&=(FourDigits& a, const FourDigits& b) { return a = a & b; }
  friend constexpr FourDigits& operator|=(FourDigits& a, const FourDigits& b) { return a = a | b; }
  friend constexpr FourDigits& operator^=(FourDigits& a, const FourDigits& b) { return a = a ^ b; }
  template <std::integral N>
  friend constexpr FourDigits& operator<<=(FourDigits& a, N n) {
    return a = a << n;
  }
  template <std::integral N>
  friend constexpr FourDigits& operator>>=(FourDigits& a, N n) {
    return a = a >> n;
  }

 private:
  std::array<std::uint32_t, 4> d_{};  // the lowest first
};

// The reference: the compiler's type where there is one.
#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Builtin;
#else
using Builtin = FourDigits;
#endif

TwoWordUint128 twoWord(Builtin x) {
  return TwoWordUint128::fromWords(static_cast<std::uint64_t>(x >> 64),
                                   static_cast<std::uint64_t>(x));
}

std::string hex(Builtin x) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(x >> 64),
                static_cast<unsigned long long>(x));
  return text;
}

::testing::AssertionResult same(const TwoWordUint128& got, Builtin expected) {
  const Builtin value = Builtin{got.high()} << 64 | got.low();
  if (value == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << hex(value) << ", expected " << hex(expected);
}

// Operands where carries, borrows, word boundaries and the division's
// estimates go wrong first: each word 0, 1, all ones, the top bit, and the
// halves at 32-bit digit boundaries; then random ones of every length, some
// with long runs of ones or zeros (the division's corrections need those).
std::vector<Builtin> operands() {
  const std::array<std::uint64_t, 9> words = {0,
                                              1,
                                              2,
                                              0x7FFF'FFFF,
                                              0xFFFF'FFFF,
                                              0x1'0000'0000,
                                              0x8000'0000'0000'0000,
                                              0x8000'0000'FFFF'FFFF,
                                              ~std::uint64_t{0}};
  std::vector<Builtin> v;
  for (const std::uint64_t high : words)
    for (const std::uint64_t low : words) v.push_back(Builtin{high} << 64 | low);
  v.push_back(~Builtin{0} - 1);
  // A dividend whose quotient digit is first estimated two too large, by
  // this divisor.
  v.push_back(Builtin{0x0000'0040'0000'24FE} << 64 | 0xA29E'835C'0E44'8010);
  v.push_back(0x0000'0040'0000'24FF);

  std::mt19937_64 random(20260117);
  for (int i = 0; i < 400; ++i) {
    Builtin x = Builtin{random()} << 64 | random();
    switch (i % 4) {
      case 1: x |= (Builtin{1} << (random() % 128)) - 1; break;     // a run of ones below
      case 2: x &= ~((Builtin{1} << (random() % 128)) - 1); break;  // a run of zeros below
      case 3: x ^= x >> (random() % 64 + 1); break;
      default: break;
    }
    v.push_back(x >> (random() % 128));  // any bit length
  }
  return v;
}

TEST(TwoWordUint128, ConvertsAsTheBuiltInType) {
  EXPECT_TRUE(same(TwoWordUint128{std::uint64_t{0xFEDC'BA98'7654'3210}}, 0xFEDC'BA98'7654'3210));
  EXPECT_TRUE(same(TwoWordUint128{std::uint32_t{0xFFFF'FFFF}}, 0xFFFF'FFFF));
  EXPECT_TRUE(same(TwoWordUint128{-1}, ~Builtin{0}));  // a negative value modulo 2^128
  EXPECT_TRUE(same(TwoWordUint128{std::int64_t{-2}}, static_cast<Builtin>(std::int64_t{-2})));
  EXPECT_TRUE(same(TwoWordUint128{true}, 1));

  for (const Builtin x : operands()) {
    const TwoWordUint128 a = twoWord(x);
    EXPECT_EQ(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(x));
    EXPECT_EQ(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(x));
    EXPECT_EQ(static_cast<int>(a), static_cast<int>(x));
    // Non-zero anywhere, the high word too, is true.
    EXPECT_EQ(static_cast<bool>(a), static_cast<bool>(x)) << hex(x);
  }
}

TEST(TwoWordUint128, ArithmeticAndBitsAgreeWithTheBuiltInType) {
  const std::vector<Builtin> v = operands();
  for (const Builtin x : v) {
    const TwoWordUint128 a = twoWord(x);
    EXPECT_TRUE(same(-a, -x)) << hex(x);
    EXPECT_TRUE(same(~a, ~x)) << hex(x);
    for (int n = 0; n < 128; ++n) {
      ASSERT_TRUE(same(a << n, x << n)) << hex(x) << " << " << n;
      ASSERT_TRUE(same(a >> n, x >> n)) << hex(x) << " >> " << n;
    }
    const auto low = static_cast<std::uint64_t>(x), high = static_cast<std::uint64_t>(x >> 64);
    EXPECT_TRUE(same(TwoWordUint128::multiply(low, high), Builtin{low} * high)) << hex(x);
  }
  for (const Builtin x : v) {
    for (const Builtin y : v) {
      const TwoWordUint128 a = twoWord(x), b = twoWord(y);
      ASSERT_TRUE(same(a + b, x + y)) << hex(x) << " + " << hex(y);
      ASSERT_TRUE(same(a - b, x - y)) << hex(x) << " - " << hex(y);
      ASSERT_TRUE(same(a * b, x * y)) << hex(x) << " * " << hex(y);
      ASSERT_TRUE(same(a & b, x & y));
      ASSERT_TRUE(same(a | b, x | y));
      ASSERT_TRUE(same(a ^ b, x ^ y));
      ASSERT_EQ(a == b, x == y);
      ASSERT_EQ(a < b, x < y) << hex(x) << " < " << hex(y);
      ASSERT_EQ(a >= b, x >= y) << hex(x) << " >= " << hex(y);
      if (y == 0) continue;
      ASSERT_TRUE(same(a / b, x / y)) << hex(x) << " / " << hex(y);
      ASSERT_TRUE(same(a % b, x % y)) << hex(x) << " % " << hex(y);
    }
  }
}

// Each compound assignment is its operator, and mixed operands are widened
// first, as in the expressions the number type writes.
TEST(TwoWordUint128, CompoundAssignmentsAndMixedOperands) {
  const Builtin x = Builtin{0x0123'4567'89AB'CDEF} << 64 | 0xFEDC'BA98'7654'3210;
  const std::uint64_t y = 0xF0F0'F0F0'0F0F'0F0F;
  TwoWordUint128 a = twoWord(x);
  Builtin b = x;
  a += y, b += y;
  EXPECT_TRUE(same(a, b));
  a *= y, b *= y;
  EXPECT_TRUE(same(a, b));
  a -= 1u, b -= 1u;
  EXPECT_TRUE(same(a, b));
  a /= y, b /= y;
  EXPECT_TRUE(same(a, b));
  a <<= 70, b <<= 70;
  EXPECT_TRUE(same(a, b));
  a |= y, b |= y;
  EXPECT_TRUE(same(a, b));
  a %= 0x1'0000'0001u, b %= 0x1'0000'0001u;
  EXPECT_TRUE(same(a, b));
  a ^= y, b ^= y;
  EXPECT_TRUE(same(a, b));
  a >>= 3, b >>= 3;
  EXPECT_TRUE(same(a, b));
  a &= ~std::uint64_t{0} >> 1, b &= ~std::uint64_t{0} >> 1;
  EXPECT_TRUE(same(a, b));
  EXPECT_TRUE(TwoWordUint128{5} > 4 && 4 < TwoWordUint128{5} && TwoWordUint128{0} == 0);
}

#ifdef __SIZEOF_INT128__
// The reference of the 32-bit targets is the built-in type's arithmetic.
TEST(FourDigits, AgreesWithTheBuiltInType) {
  const auto digits = [](Builtin x) {
    return FourDigits{static_cast<std::uint64_t>(x >> 64)} << 64 | static_cast<std::uint64_t>(x);
  };
  const auto agree = [&](const FourDigits& got, Builtin expected) {
    return got == digits(expected) &&
           static_cast<std::uint64_t>(got) == static_cast<std::uint64_t>(expected);
  };
  const std::vector<Builtin> v = operands();
  for (const Builtin x : v) {
    const FourDigits a = digits(x);
    ASSERT_TRUE(agree(-a, -x) && agree(~a, ~x)) << hex(x);
    ASSERT_TRUE(agree(FourDigits{static_cast<std::int64_t>(x)},
                      static_cast<Builtin>(static_cast<std::int64_t>(x))))
        << hex(x);
    for (int n = 0; n < 128; n += 7) ASSERT_TRUE(agree(a << n, x << n) && agree(a >> n, x >> n));
    for (std::size_t j = 0; j < v.size(); j += 5) {
      const Builtin y = v[j];
      const FourDigits b = digits(y);
      ASSERT_TRUE(agree(a + b, x + y) && agree(a - b, x - y) && agree(a * b, x * y))
          << hex(x) << ", " << hex(y);
      ASSERT_TRUE(agree(a & b, x & y) && agree(a | b, x | y) && agree(a ^ b, x ^ y));
      ASSERT_EQ(a < b, x < y);
      ASSERT_EQ(a == b, x == y);
      if (y != 0) {
        ASSERT_TRUE(agree(a / b, x / y) && agree(a % b, x % y)) << hex(x) << ", " << hex(y);
      }
    }
  }
}
#endif

// The tables of the number type are made at compile time with it.
static_assert(TwoWordUint128::fromWords(1, 0) / 3 == TwoWordUint128{0x5555'5555'5555'5555});
static_assert((TwoWordUint128{1} << 127 >> 127) == 1);

}  // namespace
