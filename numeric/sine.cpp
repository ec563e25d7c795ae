// The sine, rounded once to 40 bits, by one of two evaluations: the fast
// one in doubles (sine_fast.hpp) wherever its error bound settles the
// rounding, else the accurate one in 128-bit fixed point
// (sine_fixed_point.cpp). Both reduce arguments from 2^20 up exactly, by the
// bits of 2/pi (sine_reduction.cpp).
#include <optional>

#include "numeric/round_pack.hpp"
#include "numeric/sine_fast.hpp"
#include "numeric/sine_reduction.hpp"
#include "numeric/six_byte_real.hpp"

namespace numeric {

using namespace detail;

namespace {

// The sine of an argument of at least 2^-24: the fast evaluation's, or the
// accurate one's where the fast one declines or cannot be trusted.
[[gnu::always_inline]] inline SixByteReal settledSine(const SixByteReal& a, const Unpacked& x) {
  if constexpr (FastEvaluationExact) {
    const FastSine z = fastEvaluation(a, x);
    if (z.settled) return z.value;
  }
  return detail::accurateSine(a);
}

// Arguments from 2^20 up, out of line: their exact reduction would take
// registers and a stack frame from the path that every smaller argument
// takes, and the sample step takes for every sample.
[[gnu::noinline]] SixByteReal largeSine(const SixByteReal& a) { return settledSine(a, unpack(a)); }

}  // namespace

SixByteReal sine(const SixByteReal& a) noexcept {
  const Unpacked x = unpack(a);
  if (x.exp < TinyExp) return x.exp == 0 ? SixByteReal{} : a;
  if (x.exp >= FastReduceExp) return largeSine(a);
  return settledSine(a, x);
}

std::optional<SixByteReal> detail::fastSine(const SixByteReal& a) noexcept {
  const Unpacked x = unpack(a);
  if (!FastEvaluationExact || x.exp < TinyExp) return std::nullopt;
  const FastSine z = fastEvaluation(a, x);
  if (z.settled) return z.value;
  return std::nullopt;
}

}  // namespace numeric
