// The samples of the sample file: what record k holds.
#pragma once

#include <cstdint>

#include "numeric/six_byte_real.hpp"

namespace sampler {

inline constexpr char SampleFileName[] = "Graphic.GRF";
inline constexpr auto RecordSize = static_cast<std::uint16_t>(numeric::SixByteReal::StoredSize);
inline constexpr std::int16_t SampleCount = 1260;
// The sample arguments are k / SampleDivisor.
inline const numeric::SixByteReal SampleDivisor = numeric::fromInteger(100);

// The record of sample k: sin(k / 100), each step in six-byte arithmetic.
// Fails only as the division can, which it does not for these k.
numeric::Computed sample(std::int16_t k);

}  // namespace sampler
