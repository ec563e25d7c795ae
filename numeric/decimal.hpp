// Decimal text of six-byte values, both ways, exact: the shortest decimal
// that reads back to a value, and the value a decimal rounds to. Every
// function here is pure (constant tables, no state): safe to call from any
// number of threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "six_byte_real.hpp"  // beside this header, here and where it is installed

namespace numeric {

// A decimal digits * 10^exponent, negated when `negative`; digits 0 for zero.
struct Decimal {
  std::uint64_t digits;
  int exponent;
  bool negative;
};

// The decimal with the fewest significant digits that reads back to `a`
// (parseDecimal gives `a` again); of several such, the one nearest to `a`,
// and of two equally near, the one larger in magnitude. Its digits end in no
// zero; 14 digits at most, 13 or fewer for all but a few values. Zero with
// stray bytes is 0.
Decimal shortestDecimal(const SixByteReal& a) noexcept;

// The longest text that writeShortest writes: "-1.2345678901234e-39".
inline constexpr std::size_t MaxShortestLength = 20;

// The room writeShortest needs at `out`: it stores the text in whole words
// and may write over the bytes after it, up to this many from `out`. A
// buffer of its own is best aligned to ShortestAlignment: then the room lies
// in one cache line and no store is split between two, which saves a few
// percent.
inline constexpr std::size_t ShortestRoom = 24;
inline constexpr std::size_t ShortestAlignment = 32;

// Writes shortestDecimal(a) at `out` as printf's %g would show those digits:
// positional for decimal exponents -5 < X < 15 of the leading digit
// ("0.00999983333418", "-1", "1234.5"), else with an exponent of two or more
// digits ("1.5e-05", "1.7014118346e+38"). No terminator; returns the end.
char* writeShortest(const SixByteReal& a, char* out) noexcept;
std::string shortest(const SixByteReal& a);

// The decimal number `text` ([+-] digits [. digits] [e|E [+-] digits], a
// point with digits on at least one side) rounded as the number type rounds
// (as fromDouble and divide do), worked out from the decimal itself however
// many digits it has: first to 40 significant bits at the decimal's own
// binary exponent, nearest with ties away from zero; then a magnitude below
// 2^-128, the smallest value, gives zero, and one that rounds to 2^127 or
// more gives ArithmeticError::Overflow: every decimal from the largest value
// plus half a unit on, (2 - 2^-40) * 2^126, which is below 2^127. So 2^-129
// exactly and 2.5e-39 give zero, while 2.938735877055e-39 rounds up to
// 2^-128 (01 00 00 00 00 00). Nothing when `text` is not such a number.
std::optional<Computed> parseDecimal(std::string_view text) noexcept;

}  // namespace numeric
