#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/round_pack.hpp"
#include "numeric/six_byte_real.hpp"
#include "tests/six_byte_oracle.hpp"

namespace {

using numeric::ArithmeticError;
using numeric::SixByteReal;
using oracle::hex;
using oracle::parse;

const SixByteReal Hundred = parse("87 00 00 00 00 48");
const SixByteReal Smallest = parse("01 00 00 00 00 00");
const SixByteReal Largest = parse("FF FF FF FF FF 7F");

// The fast evaluation of the sine needs every double operation rounded to
// double; where doubles are evaluated in a wider format (the x87 of 32-bit
// x86), every sine takes the accurate evaluation.
constexpr bool FastSineUsed = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

// "7A 71 3D 0A D7 23" as the six bytes of a record, in the order written.
SixByteReal::Bytes storedBytes(const std::string& pairs) {
  SixByteReal::Bytes b{};
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<std::uint8_t>(std::stoul(pairs.substr(3 * i, 2), nullptr, 16));
  return b;
}

TEST(StoredForm, ExamplesConvertBothWays) {
  struct Case {
    double value;
    const char* bytes;
    bool exact = true;  // false: the bytes are the nearest value, not the value
  };
  const Case cases[] = {
      {0.0, "00 00 00 00 00 00"},
      {0.25, "7F 00 00 00 00 00"},
      {0.5, "80 00 00 00 00 00"},
      {1.0, "81 00 00 00 00 00"},
      {-1.0, "81 00 00 00 00 80"},
      {1.5, "81 00 00 00 00 40"},
      {100.0, "87 00 00 00 00 48"},
      {1260.0, "8B 00 00 00 80 1D"},
      {0.01, "7A 71 3D 0A D7 23", false},
      {M_PI, "82 21 A2 DA 0F 49", false},
      {std::ldexp(1.0, -128), "01 00 00 00 00 00"},
      {std::ldexp(2.0 - std::ldexp(1.0, -39), 126), "FF FF FF FF FF 7F"},
  };
  for (const auto& c : cases) {
    const auto rounded = numeric::fromDouble(c.value);
    ASSERT_TRUE(rounded.ok()) << c.bytes;
    EXPECT_EQ(hex(rounded.value), c.bytes);
    // The record's bytes, in the order written, both ways.
    EXPECT_EQ(numeric::toBytes(rounded.value), storedBytes(c.bytes)) << c.bytes;
    EXPECT_EQ(numeric::fromBytes(storedBytes(c.bytes)), rounded.value) << c.bytes;
    // Told by a flag, not by comparing with the literals: where doubles are
    // computed in extended precision (32-bit x86), 0.01 as a constant need
    // not be the double that the table holds.
    if (c.exact) {
      EXPECT_EQ(numeric::toDouble(parse(c.bytes)), c.value) << c.bytes;
    }
  }
}

TEST(StoredForm, ZeroExponentIsZeroWhateverTheOtherBytes) {
  const SixByteReal stray = parse("00 12 34 56 78 9A");
  EXPECT_TRUE(stray.isZero());
  EXPECT_EQ(numeric::toDouble(stray), 0.0);
  EXPECT_EQ(hex(numeric::sine(stray)), "00 00 00 00 00 00");
  // The other bytes are kept as they were read, not cleared.
  EXPECT_EQ(numeric::toBytes(numeric::fromBytes(storedBytes("00 12 34 56 78 9A"))),
            storedBytes("00 12 34 56 78 9A"));
}

TEST(FromInteger, IsExact) {
  struct Case {
    std::int32_t n;
    const char* bytes;
  };
  const Case cases[] = {
      {0, "00 00 00 00 00 00"},         {1, "81 00 00 00 00 00"},
      {-1, "81 00 00 00 00 80"},        {100, "87 00 00 00 00 48"},
      {1260, "8B 00 00 00 80 1D"},      {32767, "8F 00 00 00 FE 7F"},
      {-32768, "90 00 00 00 00 80"},    {INT32_MAX, "9F 00 FE FF FF 7F"},
      {INT32_MIN, "A0 00 00 00 00 80"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(numeric::fromInteger(c.n)), c.bytes) << c.n;
}

#if SAMPLER_MPFR_ORACLE
TEST(FromInteger, EverySampleIndexAndRandomIntegersAgainstTheReference) {
  const auto reference = [](std::int32_t n) {
    oracle::Real z(64);
    mpfr_set_si(z.v, n, MPFR_RNDN);  // exact
    return *oracle::fromRounded(z.v);
  };
  for (std::int32_t n = INT16_MIN; n <= INT16_MAX; ++n)
    ASSERT_EQ(numeric::fromInteger(n), reference(n)) << n;
  std::mt19937_64 rng(32);
  for (int i = 0; i < 100000; ++i) {
    // Every bit length up to 31, so every exponent, with both signs.
    const auto magnitude =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(rng()) >> (1 + rng() % 31));
    const std::int32_t n = rng() & 1 ? -magnitude : magnitude;
    ASSERT_EQ(numeric::fromInteger(n), reference(n)) << n;
  }
}
#endif

TEST(FromDouble, RoundsTiesAwayFromZeroAndRefusesWhatHasNoValue) {
  const double half = 1 + std::ldexp(1.0, -40);
  const double justBelowHalf = 1 + std::ldexp(1.0, -40) - std::ldexp(1.0, -52);
  // 2 - 2^-40: halfway between 2 - 2^-39, the largest value below 2, and 2.
  const double halfBelowTwo = 2 - std::ldexp(1.0, -40);
  struct Case {
    double value;
    const char* bytes;
  };
  const Case cases[] = {
      {half, "81 01 00 00 00 00"},
      {-half, "81 01 00 00 00 80"},
      {justBelowHalf, "81 00 00 00 00 00"},
      {halfBelowTwo, "82 00 00 00 00 00"},  // carry out of 40 bits: the exponent grows
      {-0.0, "00 00 00 00 00 00"},
      {std::ldexp(1.0, -129), "00 00 00 00 00 00"},  // below the smallest value
      {std::ldexp(1.0, -128) * (1 - std::ldexp(1.0, -41)),
       "01 00 00 00 00 00"},  // rounds up into range
      {std::numeric_limits<double>::denorm_min(), "00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    const auto z = numeric::fromDouble(c.value);
    ASSERT_TRUE(z.ok()) << c.value;
    EXPECT_EQ(hex(z.value), c.bytes) << c.value;
  }
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::ldexp(1.0, 127), -1e300,
        std::ldexp(2.0 - std::ldexp(1.0, -40), 126)})
    EXPECT_EQ(numeric::fromDouble(bad).error, ArithmeticError::Overflow) << bad;
}

TEST(Divide, EdgeCases) {
  struct Case {
    SixByteReal a, b;
    ArithmeticError error;
    const char* bytes;
  };
  const Case cases[] = {
      {Hundred, Hundred, ArithmeticError::None, "81 00 00 00 00 00"},
      {Smallest, numeric::fromInteger(2), ArithmeticError::None, "00 00 00 00 00 00"},
      {Smallest, numeric::fromInteger(-2), ArithmeticError::None,
       "00 00 00 00 00 00"},  // no negative zero
      {Largest, parse("80 00 00 00 00 00"), ArithmeticError::Overflow, "00 00 00 00 00 00"},
      {numeric::fromInteger(1), SixByteReal{}, ArithmeticError::DivisionByZero,
       "00 00 00 00 00 00"},
      {SixByteReal{}, SixByteReal{}, ArithmeticError::DivisionByZero, "00 00 00 00 00 00"},
      {parse("00 12 34 56 78 9A"), numeric::fromInteger(1), ArithmeticError::None,
       "00 00 00 00 00 00"},
      {numeric::fromInteger(1), parse("00 12 34 56 78 9A"), ArithmeticError::DivisionByZero,
       "00 00 00 00 00 00"},
      {numeric::fromInteger(-3), numeric::fromInteger(2), ArithmeticError::None,
       "81 00 00 00 00 C0"},
      {numeric::fromInteger(1), numeric::fromInteger(3), ArithmeticError::None,
       "7F AB AA AA AA 2A"},
  };
  for (const auto& c : cases) {
    const auto z = numeric::divide(c.a, c.b);
    EXPECT_EQ(z.error, c.error) << hex(c.a) << " / " << hex(c.b);
    EXPECT_EQ(hex(z.value), c.bytes) << hex(c.a) << " / " << hex(c.b);
  }
}

// The argument of sample k: fromInteger(k) / 100.
SixByteReal argument(int k) { return numeric::divide(numeric::fromInteger(k), Hundred).value; }

TEST(Divide, SampleArgumentsAreTheValuesNearestToKOver100) {
  struct Case {
    int k;
    const char* bytes;
  };
  const Case cases[] = {{1, "7A 71 3D 0A D7 23"},
                        {25, "7F 00 00 00 00 00"},
                        {157, "81 5C 8F C2 F5 48"},
                        {314, "82 5C 8F C2 F5 48"},
                        {1260, "84 9A 99 99 99 49"}};
  for (const auto& c : cases) EXPECT_EQ(hex(argument(c.k)), c.bytes) << c.k;
#if SAMPLER_MPFR_ORACLE
  for (int k = 1; k <= 1260; ++k) ASSERT_EQ(argument(k), oracle::sampleArgument(k)) << k;
#endif
}

TEST(Sine, EverySampleRecordIsTheCorrectlyRoundedSine) {
  // Sample, argument and correctly rounded sine, worked out independently.
  struct Case {
    int k;
    const char* argument;
    const char* record;
  };
  const Case fixture[] = {
      {1, "7A 71 3D 0A D7 23", "7A B0 48 57 D6 23"},
      {2, "7B 71 3D 0A D7 23", "7B 2B 6D 3E D4 23"},
      {100, "81 00 00 00 00 00", "80 48 78 A4 6A 57"},
      {157, "81 5C 8F C2 F5 48", "80 34 AE FA FF 7F"},
      {314, "82 5C 8F C2 F5 48", "77 A8 62 90 C0 50"},
      {315, "82 9A 99 99 99 49", "7A D8 1F 8D BE 89"},
      {628, "83 5C 8F C2 F5 48", "78 D0 08 7F C0 D0"},
      {943, "84 14 AE 47 E1 16", "79 B6 DF 70 1D AB"},
      {1259, "84 0A D7 A3 70 49", "7B B7 52 CD 8D 41"},
      {1260, "84 9A 99 99 99 49", "7C B5 03 52 B8 09"},
  };
  for (const auto& c : fixture) {
#if SAMPLER_MPFR_ORACLE
    EXPECT_EQ(hex(oracle::sampleArgument(c.k)), c.argument) << c.k;
    EXPECT_EQ(hex(oracle::sine(parse(c.argument))), c.record) << c.k;
#endif
    EXPECT_EQ(hex(numeric::sine(argument(c.k))), c.record) << c.k;
    EXPECT_EQ(hex(numeric::detail::accurateSine(argument(c.k))), c.record) << c.k;
  }
#if SAMPLER_MPFR_ORACLE
  for (int k = 1; k <= 1260; ++k) {
    const SixByteReal x = oracle::sampleArgument(k);
    ASSERT_EQ(numeric::sine(x), oracle::sine(x)) << "sample " << k;
  }
#endif
}

#if SAMPLER_MPFR_ORACLE
TEST(Sine, TheAccurateEvaluationAloneIsCorrectlyRoundedToo) {
  // The fast evaluation settles nearly every case, so the one it falls back
  // on is checked here by itself.
  for (int k = 1; k <= 1260; ++k) {
    const SixByteReal x = oracle::sampleArgument(k);
    ASSERT_EQ(numeric::detail::accurateSine(x), oracle::sine(x)) << "sample " << k;
  }
  std::mt19937_64 rng(2718);
  for (int i = 0; i < 20000; ++i) {
    SixByteReal::Bytes b{static_cast<std::uint8_t>(105 + rng() % 45)};
    std::uint64_t bits = rng();
    for (std::size_t j = 1; j < 6; ++j, bits >>= 8) b[j] = static_cast<std::uint8_t>(bits);
    const SixByteReal x = numeric::fromBytes(b);
    ASSERT_EQ(numeric::detail::accurateSine(x), oracle::sine(x)) << hex(x);
  }
}
#endif

TEST(Sine, HardCasesFallBackOnTheAccurateEvaluation) {
  // Arguments whose exact sine lies within a few units of 2^-53 (of its
  // binade) of a rounding boundary, where the evaluation in doubles cannot
  // tell the side: it must decline them, and the accurate evaluation rounds
  // them. The first group rounds wrongly when the fast evaluation's error
  // allowance is 0; the second lies within 10^-4 of such a unit of the
  // boundary (found by tests/sine_hard_cases.cpp); the third are the values
  // closest to multiples of pi below 2^20, whose reduced argument is too
  // small for the fast evaluation's bound; the last are hard cases of an
  // earlier 64-bit quick evaluation. From 2^-24 to 2^127.
  struct Case {
    const char* argument;
    const char* sine;
  };
  const Case cases[] = {
      {"70 F5 F2 2D AA B6", "70 E5 F2 2D AA B6"}, {"76 A8 EA 1B 8B 7B", "76 06 63 19 8B 7B"},
      {"83 3E 33 3F 8B 4D", "7E 84 F5 A3 F4 0E"}, {"7E 45 9B 30 BF 3B", "7E BF 4A 5C B2 3A"},
      {"8D 8F EC F7 CA 15", "80 D1 43 FE C9 A4"}, {"89 64 E3 04 C9 7D", "80 28 93 03 BB FA"},
      {"AB 5E 0B 7F 15 C6", "80 28 C2 C0 4F 71"}, {"9F A1 F3 C3 DF 95", "7D 53 25 22 E3 73"},

      {"6D 91 5A 68 97 68", "6D 90 5A 68 97 68"}, {"77 8C BD 27 12 8E", "77 D1 EA 25 12 8E"},
      {"77 DE D8 6E 87 FE", "77 00 5D 64 87 FE"}, {"82 98 F0 1D 6E 90", "80 BE 14 F7 19 C6"},
      {"7D 03 38 4D B4 EF", "7D 83 AD 4A 28 EF"}, {"7E E8 BF 37 23 74", "7E 56 34 CD D4 71"},
      {"93 D7 A1 77 89 21", "80 36 E7 3D BB BA"}, {"92 EA AE 92 65 8C", "80 48 4F D3 82 AA"},
      {"8A 87 20 06 BE A2", "80 6B 0A 78 D8 1C"}, {"E1 DC 38 0F 4B DF", "7F B3 EE 1B 65 FF"},
      {"CF 63 CA 0C E5 C2", "7F 05 06 88 E8 72"}, {"EC F9 82 E3 AB E3", "80 00 0B BD 19 C1"},

      {"90 15 AB 13 94 01", "57 2B 6B FE 0B EE"}, {"8B 1D 43 7B B9 70", "58 D8 43 93 DE 9B"},
      {"84 99 F9 E3 CB 16", "58 4D 39 79 1A 69"}, {"82 21 A2 DA 0F 49", "59 8D 89 69 84 51"},

      {"7A 85 E4 31 5F 9B", "7A 7B 46 99 5E 9B"}, {"7F 4A 44 5D 67 EC", "7F 69 68 CE 17 E4"},
      {"7A E4 60 18 EC B1", "7A C6 32 33 EB B1"},
  };
  for (const auto& c : cases) {
    const SixByteReal x = parse(c.argument);
#if SAMPLER_MPFR_ORACLE
    EXPECT_EQ(hex(oracle::sine(x)), c.sine) << c.argument;
#endif
    EXPECT_FALSE(numeric::detail::fastSine(x).has_value()) << c.argument;
    EXPECT_EQ(hex(numeric::sine(x)), c.sine) << c.argument;
  }
}

#if SAMPLER_MPFR_ORACLE
TEST(Sine, ResultsThatRoundUpToAPowerOfTwo) {
  // Just below asin(2^-k) the sine lies just below 2^-k, and some of those
  // sines round up to it: the carry out of the 40 kept bits into the
  // exponent, in the fast evaluation.
  int carried = 0;
  for (int k = 1; k <= 24; ++k) {
    oracle::Real power(64), angle(40);
    mpfr_set_ui_2exp(power.v, 1, -k, MPFR_RNDN);
    mpfr_asin(angle.v, power.v, MPFR_RNDD);
    const SixByteReal below = *oracle::fromRounded(angle.v);  // below asin(2^-k)
    const SixByteReal powerOfTwo = *oracle::fromRounded(power.v);
    for (std::uint64_t steps = 0; steps < 64; ++steps) {
      const SixByteReal x = SixByteReal::fromStored(below.stored() - (steps << 8));
      const SixByteReal expected = oracle::sine(x);
      ASSERT_EQ(numeric::sine(x), expected) << hex(x);
      const auto fast = numeric::detail::fastSine(x);
      if (expected == powerOfTwo && fast) {
        ASSERT_EQ(*fast, expected) << hex(x);
        ++carried;
      }
    }
  }
  if (FastSineUsed) {
    EXPECT_GE(carried, 3);  // 6 of them
  } else {
    EXPECT_EQ(carried, 0);
  }
}
#endif

TEST(Sine, SpecialArguments) {
  const SixByteReal tiny = parse("68 12 34 56 78 9A");  // about -2^-25: sin x rounds to x
  EXPECT_EQ(hex(numeric::sine(tiny)), hex(tiny));
#if SAMPLER_MPFR_ORACLE
  EXPECT_EQ(hex(numeric::sine(tiny)), hex(oracle::sine(tiny)));
  for (const SixByteReal& x :
       {Smallest, Largest, parse("FF FF FF FF FF FF"), parse("82 21 A2 DA 0F 49"),
        parse("81 21 A2 DA 0F 49"), parse("80 21 A2 DA 0F 49"), parse("80 21 A2 DA 0F C9"),
        parse("69 00 00 00 00 00")})
    EXPECT_EQ(hex(numeric::sine(x)), hex(oracle::sine(x))) << hex(x);
#endif
}

// ----------------------------------------------------------------------------
// Differential tests against the reference, fixed seed.
// ----------------------------------------------------------------------------

#if SAMPLER_MPFR_ORACLE

// Significand patterns that reach carries and halfway points as well as random bits.
std::uint64_t fraction(std::mt19937_64& rng) {
  constexpr std::uint64_t Mask = (std::uint64_t{1} << 39) - 1;
  switch (rng() % 6) {
    case 0: return Mask;                              // all ones
    case 1: return std::uint64_t{1} << (rng() % 39);  // a single bit
    case 2: return Mask >> (rng() % 39);              // a run of ones at the bottom
    case 3: return (Mask - (rng() % 8)) & Mask;       // just below the next power of two
    case 4: return rng() % 8;                         // just above a power of two
    default: return rng() & Mask;
  }
}

SixByteReal value(std::mt19937_64& rng, unsigned minExp, unsigned maxExp) {
  std::uint64_t bits = fraction(rng) | (std::uint64_t{rng() & 1} << 39);
  SixByteReal::Bytes b{static_cast<std::uint8_t>(minExp + rng() % (maxExp - minExp + 1))};
  for (std::size_t i = 1; i < 6; ++i, bits >>= 8) b[i] = static_cast<std::uint8_t>(bits & 0xFF);
  return numeric::fromBytes(b);
}

TEST(Differential, DivideOverTheWholeExponentRange) {
  std::mt19937_64 rng(20261222);
  int overflows = 0, underflows = 0;
  for (int i = 0; i < 200000; ++i) {
    const SixByteReal a = value(rng, 0, 255), b = value(rng, 0, 255);
    const auto z = numeric::divide(a, b);
    if (b.isZero()) {
      ASSERT_EQ(z.error, ArithmeticError::DivisionByZero);
      continue;
    }
    const auto expected = oracle::divide(a, b);
    ASSERT_EQ(z.ok(), expected.has_value()) << hex(a) << " / " << hex(b);
    if (!expected) {
      ASSERT_EQ(z.error, ArithmeticError::Overflow);
      ++overflows;
      continue;
    }
    ASSERT_EQ(z.value, *expected) << hex(a) << " / " << hex(b);
    underflows += !a.isZero() && z.value.isZero();
  }
  EXPECT_GT(overflows, 1000);
  EXPECT_GT(underflows, 1000);
}

TEST(Differential, FromDoubleIncludingHalfwayCases) {
  std::mt19937_64 rng(866);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t sig = rng() & ((std::uint64_t{1} << 52) - 1);
    if (i % 2) sig = (sig & ~std::uint64_t{0x1FFF}) | 0x1000;  // exactly halfway between two values
    if (i % 7 == 0) sig |= ~std::uint64_t{0x1FFF} & ((std::uint64_t{1} << 52) - 1);  // carry out
    const std::uint64_t exp = 1023 - 140 + rng() % 280;  // around the whole range and past it
    const double d = std::bit_cast<double>(sig | exp << 52 | (rng() & 1) << 63);
    const auto z = numeric::fromDouble(d);
    const auto expected = oracle::fromDouble(d);
    ASSERT_EQ(z.ok(), expected.has_value()) << d;
    if (expected) {
      ASSERT_EQ(z.value, *expected) << std::hexfloat << d;
    }
  }
}

// The value nearest to k pi/64 moved by `steps` units in the last place,
// for k > 0 and small steps.
SixByteReal nearMultipleOfPiOver64(long k, int steps) {
  oracle::Real z(40);
  mpfr_const_pi(z.v, MPFR_RNDN);  // rounded twice: near enough
  mpfr_mul_si(z.v, z.v, k, MPFR_RNDN);
  mpfr_div_ui(z.v, z.v, 64, MPFR_RNDN);
  const SixByteReal a = *oracle::fromRounded(z.v);
  return SixByteReal::fromStored(a.stored() + (static_cast<std::uint64_t>(steps) << 8));
}

TEST(Differential, SineNearMultiplesOfPiOver64) {
  // The reduction's table points, the zeros of the sine and the points where
  // the reduced argument is too small for the fast evaluation: within a few
  // units of k pi/64, k up to 2^20 * 64/pi (about 2.1 * 10^7), and a little
  // further out.
  std::mt19937_64 rng(6400);
  for (int i = 0; i < 30000; ++i) {
    const std::uint64_t range = i % 3 == 0 ? 200 : i % 3 == 1 ? 100000 : 21000000;
    const long k = 1 + static_cast<long>(rng() % range);
    const int steps = static_cast<int>(rng() % 2001) - 1000;
    const SixByteReal x = nearMultipleOfPiOver64(k, i % 2 ? steps : steps / 100);
    ASSERT_EQ(numeric::sine(x), oracle::sine(x)) << hex(x);
  }
}

TEST(Differential, SineAroundTheSwitchOverPoints) {
  // 2^-24 (below it the sine is the argument), pi/128 (where the reduction
  // starts), 2^20 (where the reduction in doubles gives way to the integer
  // one) and the largest values, with both signs.
  std::mt19937_64 rng(2020);
  const unsigned exponents[][2] = {{103, 106}, {121, 123}, {147, 150}, {252, 255}};
  for (const auto& e : exponents)
    for (int i = 0; i < 5000; ++i) {
      const SixByteReal x = value(rng, e[0], e[1]);
      ASSERT_EQ(numeric::sine(x), oracle::sine(x)) << hex(x);
    }
}

#endif  // SAMPLER_MPFR_ORACLE

TEST(Differential, TheFastEvaluationSettlesNearlyEveryCaseAndRightly) {
  // What the fast evaluation settles is the correctly rounded sine, and it
  // settles all but a few in ten thousand: otherwise the tests above would
  // test the accurate evaluation only. Where it is not used, it settles none.
  std::mt19937_64 rng(1618);
  int declined = 0;
  constexpr int Count = 40000;
  for (int i = 0; i < Count; ++i) {
    SixByteReal::Bytes b{static_cast<std::uint8_t>(105 + rng() % 151)};
    std::uint64_t bits = rng();
    for (std::size_t j = 1; j < 6; ++j, bits >>= 8) b[j] = static_cast<std::uint8_t>(bits);
    const SixByteReal x = numeric::fromBytes(b);
    const auto fast = numeric::detail::fastSine(x);
    if (!fast) {
      ++declined;
      continue;
    }
#if SAMPLER_MPFR_ORACLE
    ASSERT_EQ(*fast, oracle::sine(x)) << hex(x);
#endif
    // And it is what the evaluation in fixed point, which it falls back on, gives.
    ASSERT_EQ(*fast, numeric::detail::accurateSine(x)) << hex(x);
  }
  if (FastSineUsed) {
    EXPECT_LT(declined, Count / 500);
  }
  for (int k = 1; k <= 1260; ++k) declined += !numeric::detail::fastSine(argument(k));
  if (FastSineUsed) {
    EXPECT_LT(declined, Count / 500 + 5);
  } else {
    EXPECT_EQ(declined, Count + 1260);
  }
}

#if SAMPLER_MPFR_ORACLE
TEST(Differential, SineUpToAMillionAndBeyond) {
  std::mt19937_64 rng(314159);
  for (int i = 0; i < 60000; ++i) {
    // Up to 2^20 mostly; one case in ten anywhere in the range.
    const SixByteReal x = i % 10 ? value(rng, 100, 149) : value(rng, 1, 255);
    if (i % 10 && std::fabs(numeric::toDouble(x)) > 1e6) continue;
    ASSERT_EQ(numeric::sine(x), oracle::sine(x));
  }
}
#endif  // SAMPLER_MPFR_ORACLE

}  // namespace
