// Decimal text of six-byte values against MPFR: every shortest decimal reads
// back to its value and no shorter one does; every decimal parses to the
// value MPFR rounds it to, ties away from zero, however long it is. Without
// MPFR (SAMPLER_MPFR_ORACLE 0), the checks against it are left out and the
// rest stay.
#include "numeric/decimal.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/stored_form.hpp"
#include "tests/six_byte_oracle.hpp"

namespace {

using numeric::ArithmeticError;
using numeric::SixByteReal;
using oracle::hex;
using oracle::parse;

#if SAMPLER_MPFR_ORACLE
// What MPFR makes of a decimal: the value nearest to it, ties away; nullopt
// for an overflow.
std::optional<SixByteReal> readBack(const std::string& text) {
  return oracle::nearestAway([&](mpfr_t z, mpfr_rnd_t rnd) {
    ASSERT_EQ(mpfr_set_str(z, text.c_str(), 10, rnd), 0) << text;
  });
}

// v rounded to `digits` significant decimal digits in direction `rnd`, as
// text that MPFR and parseDecimal both read: "-0.123e-4".
std::string decimalOf(mpfr_t v, std::size_t digits, mpfr_rnd_t rnd) {
  mpfr_exp_t exp = 0;
  char* s = mpfr_get_str(nullptr, &exp, 10, digits, v, rnd);
  std::string text = s;
  mpfr_free_str(s);
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  return (negative ? "-0." : "0.") + text + "e" + std::to_string(exp);
}
#endif

int significantDigits(const numeric::Decimal& d) {
  int n = 0;
  for (std::uint64_t v = d.digits; v != 0; v /= 10) ++n;
  return n;
}

SixByteReal randomValue(std::mt19937_64& rng) {
  std::uint64_t stored = rng() & 0xFFFF'FFFF'FFFF;
  switch (rng() % 4) {
    case 0: stored &= 0xFF | std::uint64_t{1} << 47; break;  // a power of two
    case 1: stored |= 0x7F'FFFF'FFFF'00; break;              // the top of a binade
    default: break;
  }
  if ((stored & 0xFF) == 0) stored |= 1;
  return SixByteReal::fromStored(stored);
}

// The shortest decimal of `a` reads back to it; the two decimals one digit
// shorter on either side of it do not (nor then does any shorter one); and
// of the decimals as long as it that read back, none is nearer.
// Its text is those digits as printf's %g shows them (the C library's
// reading and printing of doubles, which hold 15 digits), and writeShortest
// touches no byte past its room.
void expectShortest(const SixByteReal& stored) {
  const SixByteReal a = stored.isZero() ? SixByteReal{} : stored;
  const std::string text = numeric::shortest(stored);
  const numeric::Decimal d = numeric::shortestDecimal(stored);
  // Appended piece by piece: GCC 12 at -O3 sees a false overlap in the sum
  // of a literal and std::to_string on 32-bit targets (-Wrestrict).
  std::string decimal = d.negative ? "-" : "";
  decimal += std::to_string(d.digits);
  decimal += 'e';
  decimal += std::to_string(d.exponent);
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.15g", std::strtod(decimal.c_str(), nullptr));
  ASSERT_EQ(text, printed) << hex(a) << " is " << decimal;
  constexpr char Untouched = '#';
  char buffer[numeric::ShortestRoom + 16];
  std::memset(buffer, Untouched, sizeof buffer);
  const char* const end = numeric::writeShortest(stored, buffer);
  ASSERT_EQ(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), text);
  for (const char* p = buffer + numeric::ShortestRoom; p != buffer + sizeof buffer; ++p)
    ASSERT_EQ(*p, Untouched) << hex(a) << " shown as " << text << ": byte " << (p - buffer);
#if SAMPLER_MPFR_ORACLE
  ASSERT_EQ(readBack(text), a) << hex(a) << " shown as " << text;
#endif
  const auto parsed = numeric::parseDecimal(text);
  ASSERT_TRUE(parsed && parsed->ok()) << text;
  ASSERT_EQ(parsed->value, a) << text;
  if (a.isZero()) return;

  const int digits = significantDigits(numeric::shortestDecimal(stored));
  ASSERT_LE(digits, 14) << text;
#if SAMPLER_MPFR_ORACLE
  oracle::Real v(40);
  oracle::decode(v.v, a);
  if (digits > 1) {
    for (const mpfr_rnd_t rnd : {MPFR_RNDD, MPFR_RNDU}) {
      const std::string shorter = decimalOf(v.v, static_cast<std::size_t>(digits - 1), rnd);
      ASSERT_NE(readBack(shorter), a) << hex(a) << ": " << shorter << " is shorter than " << text;
    }
  }
  const std::string nearest = decimalOf(v.v, static_cast<std::size_t>(digits), MPFR_RNDN);
  if (readBack(nearest) == a) {
    oracle::Real ours(400), theirs(400);
    mpfr_set_str(ours.v, text.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(theirs.v, nearest.c_str(), 10, MPFR_RNDN);
    mpfr_sub(ours.v, ours.v, v.v, MPFR_RNDN);
    mpfr_sub(theirs.v, theirs.v, v.v, MPFR_RNDN);
    mpfr_abs(ours.v, ours.v, MPFR_RNDN);
    mpfr_abs(theirs.v, theirs.v, MPFR_RNDN);
    mpfr_sub(ours.v, ours.v, theirs.v, MPFR_RNDN);  // above zero only by the noise of a tie
    mpfr_div(ours.v, ours.v, v.v, MPFR_RNDN);
    ASSERT_LT(mpfr_get_d(ours.v, MPFR_RNDN), 1e-100)
        << hex(a) << ": " << nearest << " is nearer than " << text;
  }
#endif
}

TEST(ShortestDecimal, KnownValuesAndTheirText) {
  struct Case {
    const char* bytes;
    const char* text;
  };
  const Case cases[] = {
      {"00 00 00 00 00 00", "0"},
      {"00 12 34 56 78 9A", "0"},  // zero with stray bytes
      {"81 00 00 00 00 00", "1"},
      {"81 00 00 00 00 80", "-1"},
      {"87 00 00 00 00 48", "100"},
      {"7A 71 3D 0A D7 23", "0.01"},
      {"82 21 A2 DA 0F 49", "3.14159265359"},
      {"7A B0 48 57 D6 23", "0.00999983333418"},  // sample 1
      {"81 01 00 00 00 00", "1.000000000002"},    // 1 + 2^-39
      {"8A 79 64 73 51 7D", "1013.2726679975"},   // one of the few that need 14 digits
      {"01 00 00 00 00 00", "2.938735877056e-39"},
      {"FF FF FF FF FF 7F", "1.701411834603e+38"},
      {"71 00 00 00 00 00", "1.52587890625e-05"},  // 2^-16: below 10^-4, with an exponent
      {"B0 00 00 00 00 00", "140737488355300"},    // 2^47: 13 digits, then places up to 10^14
      {"B1 00 00 00 00 00", "281474976710700"},
      {"B2 00 00 00 00 00", "562949953421300"},
      {"B3 00 00 00 00 00", "1.125899906843e+15"},
      {"C0 00 00 00 00 00", "9.22337203686e+18"},  // 2^63 = 9223372036854775808
  };
  for (const auto& c : cases) {
    const SixByteReal a = parse(c.bytes);
    EXPECT_EQ(numeric::shortest(a), c.text) << c.bytes;
    expectShortest(a);
  }
}

// Each exponent has its own power of ten and scale, and a power of two its
// own narrower range: every exponent crossed with significand patterns.
TEST(ShortestDecimal, EveryExponentWithSignificandPatterns) {
  const std::uint64_t fractions[] = {
      0,                             // a power of two
      1,                             // one step above it
      (std::uint64_t{1} << 39) - 1,  // the top of the binade
      0x55'5555'5555,                // alternating bits
      0x2A'AAAA'AAAA,
      0x00'0000'FFFF,  // a run of ones at the bottom
      0x7F'FF00'0000,  // and at the top
  };
  for (std::uint64_t exp = 1; exp <= 255; ++exp) {
    for (const std::uint64_t fraction : fractions) {
      for (const std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 47}) {
        expectShortest(SixByteReal::fromStored(fraction << 8 | sign | exp));
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A decimal of a few digits comes back as itself from the value it reads
// as: nothing shorter lies that near. Half of those values lie below their
// decimal, whose digits then carry over the value's own at that exponent
// (0.1 from 0.09999999999996...), across up to all of them.
TEST(ShortestDecimal, ShortDecimalsComeBackAsThemselves) {
  const std::uint64_t mantissas[] = {1,  2,   3,   5,     7,     9,     11,
                                     99, 125, 999, 12345, 99999, 999999};  // no zero at the end
  for (int exponent = -45; exponent <= 38; ++exponent) {
    for (const std::uint64_t m : mantissas) {
      const std::string text = std::to_string(m) + "e" + std::to_string(exponent);
      const auto parsed = numeric::parseDecimal(text);
      ASSERT_TRUE(parsed) << text;
      if (!parsed->ok() || parsed->value.isZero()) continue;  // beyond the range
      expectShortest(parsed->value);
      const numeric::Decimal d = numeric::shortestDecimal(parsed->value);
      EXPECT_EQ(std::to_string(d.digits) + "e" + std::to_string(d.exponent), text)
          << hex(parsed->value);
    }
  }
}

TEST(ShortestDecimal, EverySampleAndRandomValuesReadBackAndAreShortest) {
  const SixByteReal hundred = numeric::fromInteger(100);
  for (int k = 1; k <= 1260; ++k)
    expectShortest(numeric::sine(numeric::divide(numeric::fromInteger(k), hundred).value));
  std::mt19937_64 rng(40);
  int fourteen = 0;
  for (int i = 0; i < 40000; ++i) {
    const SixByteReal a = randomValue(rng);
    expectShortest(a);
    if (HasFatalFailure()) return;
    fourteen += significantDigits(numeric::shortestDecimal(a)) == 14;
  }
  EXPECT_GT(fourteen, 0);  // a few need 14 digits: the spacing of 13 can exceed a unit
  EXPECT_LT(fourteen, 40000 / 50);
}

// The tie between two neighbours, and decimals a hair off it on either side;
// the smallest magnitudes, rounded at their own exponent before the range is
// checked; exponents beyond any reference, checked against the bytes alone.
TEST(ParseDecimal, TiesNearTiesAndTheEndsOfTheRange) {
  struct Case {
    const char* text;
    const char* bytes;  // nullptr: overflow
    bool reference;     // MPFR reads it too (its exponents do not reach 10^14)
  };
  const Case cases[] = {
      {"1.0000000000009094947017729282379150390625", "81 01 00 00 00 00",
       true},  // 1 + 2^-40: a tie
      {"1.0000000000009094947017729282379150390624999999999999", "81 00 00 00 00 00", true},
      {"1.00000000000090949470177292823791503906250000000000001", "81 01 00 00 00 00", true},
      {"-1.0000000000009094947017729282379150390625", "81 01 00 00 00 80", true},
      // Ties short enough for 64 bits, a power of ten away from a whole number.
      {"549755813888.5", "A8 01 00 00 00 00", true},  // 2^39 + 1/2
      {"-549755813888.5", "A8 01 00 00 00 80", true},
      {"549755813888.49999999", "A8 00 00 00 00 00", true},
      {"274877906944.25", "A7 01 00 00 00 00", true},  // 2^38 + 1/4
      {"549755813887.75", "A8 00 00 00 00 00", true},  // 2^39 - 1/4: up to the power of two
      {"0.01", "7A 71 3D 0A D7 23", true},
      {"1e2", "87 00 00 00 00 48", true},
      {"+100.", "87 00 00 00 00 48", true},
      {".5", "80 00 00 00 00 00", true},
      {"-0", "00 00 00 00 00 00", true},
      {"0e999999999999", "00 00 00 00 00 00", false},
      {"1.5E-3", "77 54 E3 A5 9B 44", true},
      // Just below a midpoint: the quotient's bits past the 64 kept are cut,
      // not rounded, which would take it up to the midpoint and round it up.
      {"5902958108875235e5", "C6 EC 01 00 00 00", true},
      // Below 2^-128: rounded to 40 bits first, then zero when still below.
      {"2.938735877055718769921841343055614194546663891930218803771879265696043148636817932705e-39",
       "01 00 00 00 00 00", true},                        // 2^-128
      {"2.938735877055e-39", "01 00 00 00 00 00", true},  // rounds up to 2^-128
      {"2.5e-39", "00 00 00 00 00 00", true},
      {"1.4693679385278593849609206715278070972733319459651094018859396328480215743184089660644531"
       "25e-39",
       "00 00 00 00 00 00", true},  // 2^-129 exactly
      {"1e-39", "00 00 00 00 00 00", true},
      {"1e-99999999999999", "00 00 00 00 00 00", false},
      {"1.701411834603e38", "FF FF FF FF FF 7F", true},
      {"1.7014118346039186e38", "FF FF FF FF FF 7F", true},  // just below largest + half a unit
      {"170141183460391860479231967448702910464", nullptr, true},  // largest + half a unit: a tie
      {"1.7014118346039187e38", nullptr, true},
      {"1e39", nullptr, true},
      {"-1e99999999999999", nullptr, false},
  };
  for (const auto& c : cases) {
    const auto z = numeric::parseDecimal(c.text);
    ASSERT_TRUE(z.has_value()) << c.text;
    if (c.bytes == nullptr) {
      EXPECT_EQ(z->error, ArithmeticError::Overflow) << c.text;
    } else {
      EXPECT_TRUE(z->ok()) << c.text;
      EXPECT_EQ(hex(z->value), c.bytes) << c.text;
    }
#if SAMPLER_MPFR_ORACLE
    if (c.reference) {
      EXPECT_EQ(readBack(c.text), z->ok() ? std::optional(z->value) : std::nullopt) << c.text;
    }
#endif
  }
}

#if SAMPLER_MPFR_ORACLE
// parseDecimal(text) is what MPFR makes of it.
void expectParsedAsReference(const std::string& text) {
  const auto z = numeric::parseDecimal(text);
  ASSERT_TRUE(z.has_value()) << text;
  const auto expected = readBack(text);
  ASSERT_EQ(z->ok(), expected.has_value()) << text;
  if (expected) {
    ASSERT_EQ(hex(z->value), hex(*expected)) << text;
  }
}

// The midpoint above the smallest value (130 digits), and a hair below and
// above it in more digits than are kept: the exact way at its widest, with
// the digits past those kept cut off.
TEST(ParseDecimal, TheLongestDecimalsNearTheSmallestValue) {
  oracle::Real mid(42);
  // 2^-128 + 2^-168, through MPFR's unsigned long (32 bits on 32-bit hosts).
  mpfr_set_ui_2exp(mid.v, 1, 40, MPFR_RNDN);
  mpfr_add_ui(mid.v, mid.v, 1, MPFR_RNDN);
  mpfr_div_2ui(mid.v, mid.v, 168, MPFR_RNDN);
  const std::string tie = decimalOf(mid.v, 200, MPFR_RNDN);
  const std::size_t e = tie.find('e');
  std::string mantissa = tie.substr(0, e);
  const std::string exponent = tie.substr(e);
  while (mantissa.back() == '0') mantissa.pop_back();
  std::string below = mantissa;
  --below.back();  // its last digit is 5
  const struct {
    std::string text;
    const char* bytes;
  } cases[] = {
      {mantissa + exponent, "01 01 00 00 00 00"},
      {below + std::string(900, '9') + exponent, "01 00 00 00 00 00"},
      {mantissa + std::string(900, '0') + "1" + exponent, "01 01 00 00 00 00"},
  };
  for (const auto& c : cases) {
    expectParsedAsReference(c.text);
    EXPECT_EQ(hex(numeric::parseDecimal(c.text)->value), c.bytes) << c.text;
  }
}

// Every midpoint written out in full is a tie; a digit more or less makes it a
// near-tie. Long decimals, and short ones with any exponent, against MPFR.
TEST(ParseDecimal, MidpointsNearTiesAndLongDecimalsAgainstMpfr) {
  std::mt19937_64 rng(1260);
  const auto check = expectParsedAsReference;
  for (int i = 0; i < 20000; ++i) {
    // The midpoint above a random value, exactly: 42 bits hold it.
    const SixByteReal a = randomValue(rng);
    oracle::Real mid(42), step(42);
    oracle::decode(mid.v, a);
    mpfr_set_ui_2exp(step.v, 1, static_cast<mpfr_exp_t>(mpfr_get_exp(mid.v)) - 41, MPFR_RNDN);
    if (mpfr_sgn(mid.v) < 0) mpfr_neg(step.v, step.v, MPFR_RNDN);
    mpfr_add(mid.v, mid.v, step.v, MPFR_RNDN);
    std::string tie = decimalOf(mid.v, 200, MPFR_RNDN);  // exact: under 140 digits
    const std::size_t e = tie.find('e');
    std::string mantissa = tie.substr(0, e);
    const std::string exponent = tie.substr(e);
    while (mantissa.back() == '0') mantissa.pop_back();
    check(mantissa + exponent);
    check(mantissa + "0000000001" + exponent);
    std::string below = mantissa;
    --below.back();  // its last digit is 5
    check(below + "9999999999" + exponent);
    if (HasFatalFailure()) return;

    // A random decimal of 1 to 25 digits, or up to 1000 now and then.
    const std::size_t length = i % 50 == 0 ? 1 + rng() % 1000 : 1 + rng() % 25;
    std::string digits;
    for (std::size_t j = 0; j < length; ++j) digits += static_cast<char>('0' + rng() % 10);
    const int scale = static_cast<int>(rng() % 90) - 45 - static_cast<int>(length);
    check((rng() % 2 ? "-" : "") + digits + "e" + std::to_string(scale));
    check(digits.substr(0, length / 2) + "." + digits.substr(length / 2));
    if (HasFatalFailure()) return;
  }
}
#endif  // SAMPLER_MPFR_ORACLE

TEST(ParseDecimal, RefusesWhatIsNotADecimalNumber) {
  for (const char* text : {"", "-", "+", ".", "e5", ".e1", "1e", "1e+", "1.2.3", "0x10", "1 ", " 1",
                           "inf", "nan", "--1", "+-1", "1,5", "1e5.0", "١"}) {
    EXPECT_FALSE(numeric::parseDecimal(text).has_value()) << text;
  }
}

TEST(StoredForm, HexBothWaysAndDistancesInUnitsInTheLastPlace) {
  EXPECT_EQ(numeric::hex(parse("7A B0 48 57 D6 23")), "7A B0 48 57 D6 23");
  EXPECT_EQ(numeric::parseHex("7a b0 48 57 d6 23"), parse("7A B0 48 57 D6 23"));
  for (const char* bad :
       {"7A B0 48 57 D6", "7A B0 48 57 D6 2G", "7A-B0 48 57 D6 23", "7A B0 48 57 D6 23 "})
    EXPECT_FALSE(numeric::parseHex(bad).has_value()) << bad;
  // Every byte at every place of a text, against the text read a character
  // at a time.
  const auto digit = [](char c) {
    const std::string_view digits = "0123456789abcdef";
    const auto at = digits.find(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
  };
  const auto slowly = [&](const std::string& text) -> std::optional<std::uint64_t> {
    std::uint64_t stored = 0;
    for (std::size_t i = 0; i < 6; ++i) {
      const int high = digit(text[3 * i]), low = digit(text[3 * i + 1]);
      if (high < 0 || low < 0 || (i != 0 && text[3 * i - 1] != ' ')) return std::nullopt;
      stored |= static_cast<std::uint64_t>(high << 4 | low) << (8 * i);
    }
    return stored;
  };
  for (const std::string text : {"7A B0 48 57 D6 23", "f0 0d 9c e1 3b a5"}) {
    for (std::size_t place = 0; place < text.size(); ++place) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string changed = text;
        changed[place] = static_cast<char>(byte);
        const auto read = numeric::parseHex(changed);
        const auto expected = slowly(changed);
        ASSERT_EQ(read.has_value(), expected.has_value()) << changed;
        if (read) {
          ASSERT_EQ(read->stored(), *expected) << changed;
        }
      }
    }
  }

  struct Case {
    const char* a;
    const char* b;
    std::int64_t distance;  // a - b
  };
  const Case cases[] = {
      {"01 00 00 00 00 00", "00 00 00 00 00 00", 1},  // the smallest is one step above zero
      {"01 00 00 00 00 00", "01 00 00 00 00 80", 2},  // and two above its negative
      {"00 12 34 56 78 9A", "00 00 00 00 00 00", 0},  // stray bytes count as zero
      {"81 00 00 00 00 00", "80 FF FF FF FF 7F", 1},  // across a power of two
      {"80 FF FF FF FF 7F", "81 00 00 00 00 00", -1},
      {"81 00 00 00 00 80", "80 FF FF FF FF FF", -1},  // the same for negatives
      {"FF FF FF FF FF 7F", "FF FF FF FF FF FF",
       2 * ((std::int64_t{255} << SixByteReal::FractionBits) - 1) + 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numeric::ulpDistance(parse(c.a), parse(c.b)), c.distance) << c.a << " - " << c.b;
}

}  // namespace
