// The two-word 128-bit integer of the 32-bit targets, run here and checked
// operator by operator against the compiler's unsigned __int128.
#include "numeric/uint128.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using numeric::detail::TwoWordUint128;
__extension__ typedef unsigned __int128 Builtin;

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

// The tables of the number type are made at compile time with it.
static_assert(TwoWordUint128::fromWords(1, 0) / 3 == TwoWordUint128{0x5555'5555'5555'5555});
static_assert((TwoWordUint128{1} << 127 >> 127) == 1);

}  // namespace
