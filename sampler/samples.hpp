// The samples of the sample file: what record k holds.
#pragma once

#include <cstdint>

#include "numeric/six_byte_real.hpp"

namespace sampler {

inline constexpr char SampleFileName[] = "Graphic.GRF";
inline constexpr std::uint16_t RecordSize = 6;
inline constexpr std::int16_t SampleCount = 1260;
inline constexpr numeric::SixByteReal SampleDivisor{{0x87, 0x00, 0x00, 0x00, 0x00, 0x48}};  // 100

// The record of sample k: sin(k / 100), each step in six-byte arithmetic.
// Fails only as the division can, which it does not for these k.
numeric::Computed sample(std::int16_t k);

}  // namespace sampler
