// An independent reference for the six-byte number type: MPFR rounds to 40
// bits (nearest, ties away from zero) with an unbounded exponent, and the
// stored form is built here from frexp, not from the code under test.
//
// MPFR is there where SAMPLER_MPFR_ORACLE is 1: on this machine, not in the
// builds for other architectures (Debian has no MPFR for their cross
// compilers), whose test programs leave out the tests that need it. Those
// tests' operations are compared there with this machine's results instead,
// by the cross tests' digests (tests/cross/numeric_digest.cpp).
#pragma once

#if SAMPLER_MPFR_ORACLE
#include <mpfr.h>
#endif

#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "numeric/six_byte_real.hpp"
#include "numeric/stored_form.hpp"

namespace oracle {

using numeric::SixByteReal;

// The bytes as "7A 71 3D 0A D7 23", and back (a table's text is always good).
using numeric::hex;
inline SixByteReal parse(const std::string& text) { return numeric::parseHex(text).value(); }

// The stored form of a double that already has at most 40 significant bits
// and lies in range; zero for 0.
inline SixByteReal encode(double d) {
  if (d == 0) return {};
  int e = 0;
  const double f = std::frexp(std::fabs(d), &e);  // |d| = f * 2^e, f in [0.5, 1)
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 40));
  std::uint64_t bits = (m - (std::uint64_t{1} << 39)) | (std::uint64_t{d < 0} << 39);
  SixByteReal::Bytes b{static_cast<std::uint8_t>(e + 128)};
  for (std::size_t i = 1; i < 6; ++i, bits >>= 8) b[i] = static_cast<std::uint8_t>(bits & 0xFF);
  return numeric::fromBytes(b);
}

#if SAMPLER_MPFR_ORACLE
// The exact value of a stored form, straight from its fields.
inline void decode(mpfr_t z, const SixByteReal& a) {
  const auto b = numeric::toBytes(a);
  if (b[0] == 0) {
    mpfr_set_zero(z, 1);
    return;
  }
  std::uint64_t bits = 0;
  for (std::size_t i = 5; i >= 1; --i) bits = bits << 8 | b[i];
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 39) - 1)) | (std::uint64_t{1} << 39);
  // MPFR takes integers as unsigned long, of 32 bits on 32-bit hosts: the
  // 40-bit significand in two parts of 20 bits, each exact, as is z (of 40
  // bits or more) all the way.
  mpfr_set_ui(z, static_cast<unsigned long>(m >> 20), MPFR_RNDN);
  mpfr_mul_2ui(z, z, 20, MPFR_RNDN);
  mpfr_add_ui(z, z, static_cast<unsigned long>(m & 0xF'FFFF), MPFR_RNDN);
  mpfr_mul_2si(z, z, b[0] - 129 - 39, MPFR_RNDN);
  if (bits >> 39) mpfr_neg(z, z, MPFR_RNDN);
}

// A value rounded to 40 bits and then tested for range: nullopt for an
// overflow, zero below 2^-128.
inline std::optional<SixByteReal> fromRounded(mpfr_t r) {
  if (mpfr_zero_p(r)) return SixByteReal{};
  const long e = mpfr_get_exp(r);  // |r| in [2^(e-1), 2^e)
  if (e + 128 < 1) return SixByteReal{};
  if (e + 128 > 255) return std::nullopt;
  return encode(mpfr_get_d(r, MPFR_RNDN));  // exact: 40 bits
}

// RAII for one mpfr_t.
struct Real {
  mpfr_t v;
  explicit Real(mpfr_prec_t precision = 40) { mpfr_init2(v, precision); }
  ~Real() { mpfr_clear(v); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
};

// Rounds a correctly computed result to 40 bits, nearest with ties away from
// zero: truncated to 41 bits, the last bit is set exactly when the value is at
// or past the midpoint, and then rounding away from zero to 40 bits is right.
// compute(rop, rnd) must be correctly rounded in rnd, as MPFR's functions are.
template <typename Compute>
std::optional<SixByteReal> nearestAway(Compute compute) {
  Real wide(41), z;
  compute(wide.v, MPFR_RNDZ);
  mpfr_set(z.v, wide.v, MPFR_RNDA);
  return fromRounded(z.v);
}

inline std::optional<SixByteReal> divide(const SixByteReal& a, const SixByteReal& b) {
  Real x(64), y(64);
  decode(x.v, a);
  decode(y.v, b);
  return nearestAway([&](mpfr_t z, mpfr_rnd_t rnd) { mpfr_div(z, x.v, y.v, rnd); });
}

inline std::optional<SixByteReal> fromDouble(double d) {
  return nearestAway([&](mpfr_t z, mpfr_rnd_t rnd) { mpfr_set_d(z, d, rnd); });
}

inline SixByteReal sine(const SixByteReal& a) {
  Real x(64);
  decode(x.v, a);
  return *nearestAway([&](mpfr_t z, mpfr_rnd_t rnd) { mpfr_sin(z, x.v, rnd); });
}

// The six-byte value nearest k/100, the argument of sample k.
inline SixByteReal sampleArgument(int k) {
  return *nearestAway([&](mpfr_t z, mpfr_rnd_t rnd) {
    mpfr_set_si(z, k, MPFR_RNDN);  // exact in 41 bits
    mpfr_div_ui(z, z, 100UL, rnd);
  });
}
#endif  // SAMPLER_MPFR_ORACLE

}  // namespace oracle

namespace numeric {
// Shown by GoogleTest as its stored form.
inline void PrintTo(const SixByteReal& a, std::ostream* os) { *os << oracle::hex(a); }
}  // namespace numeric
