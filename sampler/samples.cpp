/*
 * Maps k to its sine, passing a division error through unchanged.
 */
#include "sampler/samples.hpp"

namespace sampler {

numeric::Computed sample(std::int16_t k) {
  // At k = 1260, x is about 12.6 radians, two periods.
  const numeric::Computed x = numeric::divide(numeric::fromInteger(k), SampleDivisor);
  if (!x.ok()) return x;
  return {numeric::sine(x.value)};
}

}  // namespace sampler
