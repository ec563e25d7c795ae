// The number type's quick ways held to the exact ones they stand in for: the
// quick shortest decimal (numeric/shortest_fast.hpp) to the exact one, the
// quick parse (numeric/parse_fast.hpp) to the exact one. Wherever a quick
// way gives an answer, it is the exact way's. (The sine in doubles,
// numeric/sine_fast.hpp, is held to the sine in fixed point in
// numeric_test.cpp, beside its other tests.)
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "numeric/decimal.hpp"
#include "numeric/decimal_detail.hpp"
#include "numeric/stored_form.hpp"

namespace {

using numeric::SixByteReal;

// A random value of any exponent byte and sign.
SixByteReal randomValue(std::mt19937_64& rng) {
  return SixByteReal::fromStored(rng() & 0xFFFF'FFFF'FFFF);
}

// Appended piece by piece: GCC 12 at -O3 sees a false overlap in the sum of
// a literal and std::to_string (-Wrestrict), as the cross trees build it.
std::string text(const numeric::Decimal& d) {
  std::string t = d.negative ? "-" : "";
  t += std::to_string(d.digits);
  t += 'e';
  t += std::to_string(d.exponent);
  return t;
}

TEST(FastPaths, QuickShortestDecimalIsTheExactOne) {
  std::mt19937_64 rng(4242);
  constexpr int Count = 1'000'000;
  int declined = 0;
  for (int i = 0; i < Count; ++i) {
    const SixByteReal a = randomValue(rng);
    const auto quick = numeric::detail::shortestQuickly(a);
    if (!quick) {
      declined += !a.isZero();
      continue;
    }
    ASSERT_EQ(text(*quick), text(numeric::detail::shortestExactly(a))) << numeric::hex(a);
  }
  // The quick way is the way of most values: it leaves the exact one those
  // whose products come out whole (about one in 23 of random bytes, the
  // large integers), or just below a whole number.
  EXPECT_LT(declined, Count / 16);
}

// Where the quick way's product lies just below a whole number, the exact
// one may be that whole number: the digits would come out one unit short.
// And where it comes out whole (the large integers, whose range ends are
// whole multiples of 10^k), the exact one may be just above it. The quick
// way must see both and leave those values to the exact way.
TEST(FastPaths, QuickShortestDecimalLeavesProductsWholeOrJustBelowAWholeNumber) {
  struct Case {
    const char* bytes;
    const char* text;
  };
  const Case cases[] = {
      // Just below: five found among twenty million random values.
      {"33 35 B0 F7 6D 6E", "6.163259689025e-24"},
      {"16 16 C9 86 1C 71", "1.160909315437e-32"},
      {"4B 2A 71 0E 30 78", "1.07634266243e-16"},
      {"CE 5D EA 5F 10 AF", "-2.066790484616e+23"},
      {"E2 88 18 6E F0 3A", "2.314194957453e+29"},
      // Whole.
      {"AA 04 00 00 00 00", "2199023255568"},
      {"AA 05 00 00 00 00", "2199023255570"},
      {"AA FC FF FF FF 7F", "4398046511088"},
      {"AA FD FF FF FF 7F", "4398046511090"},
  };
  for (const Case& c : cases) {
    const SixByteReal a = numeric::parseHex(c.bytes).value();
    EXPECT_FALSE(numeric::detail::shortestQuickly(a).has_value()) << c.bytes;
    EXPECT_EQ(numeric::shortest(a), c.text) << c.bytes;
    EXPECT_EQ(text(numeric::shortestDecimal(a)), text(numeric::detail::shortestExactly(a)))
        << c.bytes;
  }
  // And every value near those, of each exponent byte: the first and last
  // few thousand significands, where whole numbers and powers lie.
  for (std::uint64_t e = 1; e <= 255; ++e) {
    for (std::uint64_t f = 0; f < 2000; ++f) {
      for (const std::uint64_t fraction : {f, numeric::SixByteReal::FractionMask - f}) {
        const SixByteReal a = SixByteReal::fromStored(fraction << 8 | e);
        ASSERT_EQ(text(numeric::shortestDecimal(a)), text(numeric::detail::shortestExactly(a)))
            << numeric::hex(a);
      }
    }
  }
}

TEST(FastPaths, QuickParseIsTheExactOne) {
  std::mt19937_64 rng(1729);
  int declined = 0, tried = 0;
  const auto check = [&](const std::string& s) {
    ++tried;
    const auto quick = numeric::detail::parseQuickly(s);
    const auto exact = numeric::detail::parseExactly(s);
    ASSERT_TRUE(exact.has_value()) << s;
    if (!quick) {
      ++declined;
      return;
    }
    ASSERT_EQ(quick->error, exact->error) << s;
    ASSERT_EQ(numeric::hex(quick->value), numeric::hex(exact->value)) << s;
  };
  for (int i = 0; i < 200'000; ++i) {
    const SixByteReal a = randomValue(rng);
    const std::string shortest = numeric::shortest(a);
    check(shortest);  // as grfdump lists them
    // With more digits after them, and cut to fewer: near the midpoints.
    check(std::to_string(rng() % 10'000'000'000'000'000'000u) + "e" +
          std::to_string(static_cast<int>(rng() % 90) - 60));
    check(shortest.substr(0, shortest.find('e')) + "4999999" +
          (shortest.find('e') == std::string::npos ? "" : shortest.substr(shortest.find('e'))));
  }
  EXPECT_LT(declined, tried / 20);
}

}  // namespace
