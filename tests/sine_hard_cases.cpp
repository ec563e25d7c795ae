// Searches for hard cases of the six-byte sine: arguments whose exact sine
// lies very close to a rounding boundary (halfway between two neighbouring
// 40-bit values), where the fast evaluation must give way to the accurate
// one. Prints each argument found, its correctly rounded sine and the
// distance to the boundary in units of 2^-53 of the sine's binade, closest
// first. The fast evaluation only picks the candidates (those it declines);
// MPFR measures them.
//
// Built with the tests (make test), not run by them:
//
//   build/test/bin/sine_hard_cases [arguments per range] [seed]
#include <mpfr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "numeric/round_pack.hpp"
#include "tests/six_byte_oracle.hpp"

namespace {

using numeric::SixByteReal;

// The distance from sin a to the nearest rounding boundary, in units of
// 2^-53 of its binade, from 160 bits of the sine.
double boundaryDistance(const SixByteReal& a) {
  oracle::Real x(64), s(160), scaled(160);
  oracle::decode(x.v, a);
  mpfr_sin(s.v, x.v, MPFR_RNDN);
  mpfr_abs(s.v, s.v, MPFR_RNDN);
  // |s| * 2^(53 - e) in [2^52, 2^53): the boundaries are the odd multiples
  // of 2^12 there.
  const long e = mpfr_get_exp(s.v);
  mpfr_mul_2si(scaled.v, s.v, 53 - e - 13, MPFR_RNDN);  // boundaries at k + 1/2
  mpfr_frac(scaled.v, scaled.v, MPFR_RNDN);
  mpfr_sub_d(scaled.v, scaled.v, 0.5, MPFR_RNDN);
  return std::abs(mpfr_get_d(scaled.v, MPFR_RNDN)) * 8192;
}

struct Found {
  double distance;
  SixByteReal argument;
};

}  // namespace

int main(int argc, char** argv) {
  const long perRange = argc > 1 ? std::atol(argv[1]) : 20000000;
  std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 41);
  // Exponent bytes of the arguments: from 2^-24 up, the samples' range, up
  // to 10^6, and beyond.
  const struct {
    unsigned low, high;
  } ranges[] = {{105, 122}, {122, 132}, {132, 149}, {149, 255}};
  for (const auto& range : ranges) {
    std::vector<Found> found;
    for (long i = 0; i < perRange; ++i) {
      std::uint64_t bits = rng();
      const auto exp = static_cast<std::uint8_t>(range.low + bits % (range.high - range.low + 1));
      const SixByteReal a = SixByteReal::fromStored(exp | (rng() & 0xFF'FFFF'FFFF) << 8);
      if (numeric::detail::fastSine(a)) continue;
      found.push_back({boundaryDistance(a), a});
    }
    std::sort(found.begin(), found.end(),
              [](const Found& p, const Found& q) { return p.distance < q.distance; });
    std::printf("exponent bytes %02X..%02X: %zu declined of %ld\n", range.low, range.high,
                found.size(), perRange);
    for (std::size_t i = 0; i < found.size() && i < 8; ++i)
      std::printf("  %s -> %s  %.3g\n", oracle::hex(found[i].argument).c_str(),
                  oracle::hex(oracle::sine(found[i].argument)).c_str(), found[i].distance);
  }
}
