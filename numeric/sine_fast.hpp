// The fast evaluation of the sine, in IEEE doubles: reduction to
// r = x - k*pi/64 with |r| <= pi/128 (Cody and Waite's three parts of pi/64
// below 2^20; above, the exact integer reduction first), a table of sin and
// cos of k*pi/64 and short Taylor series. It settles the rounding when its
// proven error bound allows (all but about 6 arguments in 10000). Inline: it
// is the path of nearly every argument, and sine.cpp alone includes it.
#pragma once

#include <bit>
#include <cfloat>
#include <cstdint>
#include <iterator>

#include "numeric/round_pack.hpp"
#include "numeric/sine_reduction.hpp"
#include "numeric/six_byte_real.hpp"

namespace numeric::detail {

// Arguments below 2^20 are reduced in doubles, larger ones by reduceLarge
// first: below 2^20 the multiple N of pi/64 stays below 2^25.
inline constexpr int FastReduceExp = ExpBias + 20;

// 64/pi rounded to nearest; pi/64 = PiOver64Part1 + PiOver64Part2 +
// PiOver64Part3 + tau, the first two of at most 28 and 24 significant bits
// (multiples of 2^-31 and 2^-58; N times either is exact for N < 2^25), the
// third the double nearest the rest; |tau| < 2^-114. Made by
// tools/sine-table.
inline constexpr double SixtyFourOverPi = 0x1.45f306dc9c883p+4;
inline constexpr double PiOver64Part1 = 0x1.921fb54p-5;
inline constexpr double PiOver64Part2 = 0x1.10b462p-35;
inline constexpr double PiOver64Part3 = -0x1.cb3b399d747f2p-60;
// Added and taken away again, it rounds a double below 2^51 to an integer,
// and while added, the low bits of the sum are that integer's.
inline constexpr double RoundToInteger = 0x1.8p52;

// The reduced argument must be at least this, so that the reduction's error
// stays a negligible part of it; smaller ones (about one argument in 400000)
// fall back.
inline constexpr double FastReducedFloor = 0x1p-24;

// sin(k pi/64) and cos(k pi/64) for k = 0 .. 127, each as the nearest double
// and the double nearest the rest: within 2^-106 of the value together, and
// exact where the value is 0 or 1. Made by tools/sine-table.
struct Row {
  double sineHigh, sineLow, cosineHigh, cosineLow;
};
inline constexpr Row Rows[] = {
    {0x0.0p+0, 0x0.0p+0, 0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.91f65f10dd814p-5, -0x1.912bd0d569a90p-61, 0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57},
    {0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60, 0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55},
    {0x1.2c8106e8e613ap-3, 0x1.13000a89a11e0p-58, 0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55},
    {0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57, 0x1.f6297cff75cb0p-1, 0x1.562172a361fd3p-56},
    {0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57, 0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56},
    {0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56, 0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55},
    {0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf620p-62, 0x1.e212104f686e5p-1, -0x1.014c76c126527p-55},
    {0x1.87de2a6aea963p-2, -0x1.72cedd3d5a610p-57, 0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56},
    {0x1.b5d1009e15cc0p-2, 0x1.5b362cb974183p-57, 0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58},
    {0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58, 0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56},
    {0x1.073879922ffeep-1, -0x1.a5a014347406cp-55, 0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55},
    {0x1.1c73b39ae68c8p-1, 0x1.b25dd267f6600p-55, 0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60},
    {0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57, 0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55},
    {0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57, 0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55},
    {0x1.57d69348ceca0p-1, -0x1.75720992bfbb2p-55, 0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55, 0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55},
    {0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56, 0x1.57d69348ceca0p-1, -0x1.75720992bfbb2p-55},
    {0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55, 0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57},
    {0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55, 0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57},
    {0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60, 0x1.1c73b39ae68c8p-1, 0x1.b25dd267f6600p-55},
    {0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55, 0x1.073879922ffeep-1, -0x1.a5a014347406cp-55},
    {0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56, 0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58},
    {0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58, 0x1.b5d1009e15cc0p-2, 0x1.5b362cb974183p-57},
    {0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56, 0x1.87de2a6aea963p-2, -0x1.72cedd3d5a610p-57},
    {0x1.e212104f686e5p-1, -0x1.014c76c126527p-55, 0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf620p-62},
    {0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55, 0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56},
    {0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56, 0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57},
    {0x1.f6297cff75cb0p-1, 0x1.562172a361fd3p-56, 0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57},
    {0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55, 0x1.2c8106e8e613ap-3, 0x1.13000a89a11e0p-58},
    {0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55, 0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60},
    {0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57, 0x1.91f65f10dd814p-5, -0x1.912bd0d569a90p-61},
    {0x1.0000000000000p+0, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57, -0x1.91f65f10dd814p-5, 0x1.912bd0d569a90p-61},
    {0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55, -0x1.917a6bc29b42cp-4, 0x1.e2718d26ed688p-60},
    {0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55, -0x1.2c8106e8e613ap-3, -0x1.13000a89a11e0p-58},
    {0x1.f6297cff75cb0p-1, 0x1.562172a361fd3p-56, -0x1.8f8b83c69a60bp-3, 0x1.26d19b9ff8d82p-57},
    {0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56, -0x1.f19f97b215f1bp-3, 0x1.42deef11da2c4p-57},
    {0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55, -0x1.294062ed59f06p-2, 0x1.5d28da2c4612dp-56},
    {0x1.e212104f686e5p-1, -0x1.014c76c126527p-55, -0x1.58f9a75ab1fddp-2, 0x1.efdc0d58cf620p-62},
    {0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56, -0x1.87de2a6aea963p-2, 0x1.72cedd3d5a610p-57},
    {0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58, -0x1.b5d1009e15cc0p-2, -0x1.5b362cb974183p-57},
    {0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56, -0x1.e2b5d3806f63bp-2, -0x1.e0d891d3c6841p-58},
    {0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55, -0x1.073879922ffeep-1, 0x1.a5a014347406cp-55},
    {0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60, -0x1.1c73b39ae68c8p-1, -0x1.b25dd267f6600p-55},
    {0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55, -0x1.30ff7fce17035p-1, 0x1.efcc626f74a6fp-57},
    {0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55, -0x1.44cf325091dd6p-1, -0x1.8076a2cfdc6b3p-57},
    {0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56, -0x1.57d69348ceca0p-1, 0x1.75720992bfbb2p-55},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55, -0x1.6a09e667f3bcdp-1, 0x1.bdd3413b26456p-55},
    {0x1.57d69348ceca0p-1, -0x1.75720992bfbb2p-55, -0x1.7b5df226aafafp-1, 0x1.0f537acdf0ad7p-56},
    {0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57, -0x1.8bc806b151741p-1, 0x1.2c5e12ed1336dp-55},
    {0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57, -0x1.9b3e047f38741p-1, 0x1.30ee286712474p-55},
    {0x1.1c73b39ae68c8p-1, 0x1.b25dd267f6600p-55, -0x1.a9b66290ea1a3p-1, -0x1.9f630e8b6dac8p-60},
    {0x1.073879922ffeep-1, -0x1.a5a014347406cp-55, -0x1.b728345196e3ep-1, 0x1.bc69f324e6d61p-55},
    {0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58, -0x1.c38b2f180bdb1p-1, 0x1.6e0b1757c8d07p-56},
    {0x1.b5d1009e15cc0p-2, 0x1.5b362cb974183p-57, -0x1.ced7af43cc773p-1, 0x1.e7b6bb5ab58aep-58},
    {0x1.87de2a6aea963p-2, -0x1.72cedd3d5a610p-57, -0x1.d906bcf328d46p-1, -0x1.457e610231ac2p-56},
    {0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf620p-62, -0x1.e212104f686e5p-1, 0x1.014c76c126527p-55},
    {0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56, -0x1.e9f4156c62ddap-1, -0x1.760b1e2e3f81ep-55},
    {0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57, -0x1.f0a7efb9230d7p-1, -0x1.52c7adc6b4989p-56},
    {0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57, -0x1.f6297cff75cb0p-1, -0x1.562172a361fd3p-56},
    {0x1.2c8106e8e613ap-3, 0x1.13000a89a11e0p-58, -0x1.fa7557f08a517p-1, 0x1.7a0a8ca13571fp-55},
    {0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60, -0x1.fd88da3d12526p-1, 0x1.87df6378811c7p-55},
    {0x1.91f65f10dd814p-5, -0x1.912bd0d569a90p-61, -0x1.ff621e3796d7ep-1, 0x1.c57bc2e24aa15p-57},
    {0x0.0p+0, 0x0.0p+0, -0x1.0000000000000p+0, 0x0.0p+0},
    {-0x1.91f65f10dd814p-5, 0x1.912bd0d569a90p-61, -0x1.ff621e3796d7ep-1, 0x1.c57bc2e24aa15p-57},
    {-0x1.917a6bc29b42cp-4, 0x1.e2718d26ed688p-60, -0x1.fd88da3d12526p-1, 0x1.87df6378811c7p-55},
    {-0x1.2c8106e8e613ap-3, -0x1.13000a89a11e0p-58, -0x1.fa7557f08a517p-1, 0x1.7a0a8ca13571fp-55},
    {-0x1.8f8b83c69a60bp-3, 0x1.26d19b9ff8d82p-57, -0x1.f6297cff75cb0p-1, -0x1.562172a361fd3p-56},
    {-0x1.f19f97b215f1bp-3, 0x1.42deef11da2c4p-57, -0x1.f0a7efb9230d7p-1, -0x1.52c7adc6b4989p-56},
    {-0x1.294062ed59f06p-2, 0x1.5d28da2c4612dp-56, -0x1.e9f4156c62ddap-1, -0x1.760b1e2e3f81ep-55},
    {-0x1.58f9a75ab1fddp-2, 0x1.efdc0d58cf620p-62, -0x1.e212104f686e5p-1, 0x1.014c76c126527p-55},
    {-0x1.87de2a6aea963p-2, 0x1.72cedd3d5a610p-57, -0x1.d906bcf328d46p-1, -0x1.457e610231ac2p-56},
    {-0x1.b5d1009e15cc0p-2, -0x1.5b362cb974183p-57, -0x1.ced7af43cc773p-1, 0x1.e7b6bb5ab58aep-58},
    {-0x1.e2b5d3806f63bp-2, -0x1.e0d891d3c6841p-58, -0x1.c38b2f180bdb1p-1, 0x1.6e0b1757c8d07p-56},
    {-0x1.073879922ffeep-1, 0x1.a5a014347406cp-55, -0x1.b728345196e3ep-1, 0x1.bc69f324e6d61p-55},
    {-0x1.1c73b39ae68c8p-1, -0x1.b25dd267f6600p-55, -0x1.a9b66290ea1a3p-1, -0x1.9f630e8b6dac8p-60},
    {-0x1.30ff7fce17035p-1, 0x1.efcc626f74a6fp-57, -0x1.9b3e047f38741p-1, 0x1.30ee286712474p-55},
    {-0x1.44cf325091dd6p-1, -0x1.8076a2cfdc6b3p-57, -0x1.8bc806b151741p-1, 0x1.2c5e12ed1336dp-55},
    {-0x1.57d69348ceca0p-1, 0x1.75720992bfbb2p-55, -0x1.7b5df226aafafp-1, 0x1.0f537acdf0ad7p-56},
    {-0x1.6a09e667f3bcdp-1, 0x1.bdd3413b26456p-55, -0x1.6a09e667f3bcdp-1, 0x1.bdd3413b26456p-55},
    {-0x1.7b5df226aafafp-1, 0x1.0f537acdf0ad7p-56, -0x1.57d69348ceca0p-1, 0x1.75720992bfbb2p-55},
    {-0x1.8bc806b151741p-1, 0x1.2c5e12ed1336dp-55, -0x1.44cf325091dd6p-1, -0x1.8076a2cfdc6b3p-57},
    {-0x1.9b3e047f38741p-1, 0x1.30ee286712474p-55, -0x1.30ff7fce17035p-1, 0x1.efcc626f74a6fp-57},
    {-0x1.a9b66290ea1a3p-1, -0x1.9f630e8b6dac8p-60, -0x1.1c73b39ae68c8p-1, -0x1.b25dd267f6600p-55},
    {-0x1.b728345196e3ep-1, 0x1.bc69f324e6d61p-55, -0x1.073879922ffeep-1, 0x1.a5a014347406cp-55},
    {-0x1.c38b2f180bdb1p-1, 0x1.6e0b1757c8d07p-56, -0x1.e2b5d3806f63bp-2, -0x1.e0d891d3c6841p-58},
    {-0x1.ced7af43cc773p-1, 0x1.e7b6bb5ab58aep-58, -0x1.b5d1009e15cc0p-2, -0x1.5b362cb974183p-57},
    {-0x1.d906bcf328d46p-1, -0x1.457e610231ac2p-56, -0x1.87de2a6aea963p-2, 0x1.72cedd3d5a610p-57},
    {-0x1.e212104f686e5p-1, 0x1.014c76c126527p-55, -0x1.58f9a75ab1fddp-2, 0x1.efdc0d58cf620p-62},
    {-0x1.e9f4156c62ddap-1, -0x1.760b1e2e3f81ep-55, -0x1.294062ed59f06p-2, 0x1.5d28da2c4612dp-56},
    {-0x1.f0a7efb9230d7p-1, -0x1.52c7adc6b4989p-56, -0x1.f19f97b215f1bp-3, 0x1.42deef11da2c4p-57},
    {-0x1.f6297cff75cb0p-1, -0x1.562172a361fd3p-56, -0x1.8f8b83c69a60bp-3, 0x1.26d19b9ff8d82p-57},
    {-0x1.fa7557f08a517p-1, 0x1.7a0a8ca13571fp-55, -0x1.2c8106e8e613ap-3, -0x1.13000a89a11e0p-58},
    {-0x1.fd88da3d12526p-1, 0x1.87df6378811c7p-55, -0x1.917a6bc29b42cp-4, 0x1.e2718d26ed688p-60},
    {-0x1.ff621e3796d7ep-1, 0x1.c57bc2e24aa15p-57, -0x1.91f65f10dd814p-5, 0x1.912bd0d569a90p-61},
    {-0x1.0000000000000p+0, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {-0x1.ff621e3796d7ep-1, 0x1.c57bc2e24aa15p-57, 0x1.91f65f10dd814p-5, -0x1.912bd0d569a90p-61},
    {-0x1.fd88da3d12526p-1, 0x1.87df6378811c7p-55, 0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60},
    {-0x1.fa7557f08a517p-1, 0x1.7a0a8ca13571fp-55, 0x1.2c8106e8e613ap-3, 0x1.13000a89a11e0p-58},
    {-0x1.f6297cff75cb0p-1, -0x1.562172a361fd3p-56, 0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57},
    {-0x1.f0a7efb9230d7p-1, -0x1.52c7adc6b4989p-56, 0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57},
    {-0x1.e9f4156c62ddap-1, -0x1.760b1e2e3f81ep-55, 0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56},
    {-0x1.e212104f686e5p-1, 0x1.014c76c126527p-55, 0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf620p-62},
    {-0x1.d906bcf328d46p-1, -0x1.457e610231ac2p-56, 0x1.87de2a6aea963p-2, -0x1.72cedd3d5a610p-57},
    {-0x1.ced7af43cc773p-1, 0x1.e7b6bb5ab58aep-58, 0x1.b5d1009e15cc0p-2, 0x1.5b362cb974183p-57},
    {-0x1.c38b2f180bdb1p-1, 0x1.6e0b1757c8d07p-56, 0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58},
    {-0x1.b728345196e3ep-1, 0x1.bc69f324e6d61p-55, 0x1.073879922ffeep-1, -0x1.a5a014347406cp-55},
    {-0x1.a9b66290ea1a3p-1, -0x1.9f630e8b6dac8p-60, 0x1.1c73b39ae68c8p-1, 0x1.b25dd267f6600p-55},
    {-0x1.9b3e047f38741p-1, 0x1.30ee286712474p-55, 0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57},
    {-0x1.8bc806b151741p-1, 0x1.2c5e12ed1336dp-55, 0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57},
    {-0x1.7b5df226aafafp-1, 0x1.0f537acdf0ad7p-56, 0x1.57d69348ceca0p-1, -0x1.75720992bfbb2p-55},
    {-0x1.6a09e667f3bcdp-1, 0x1.bdd3413b26456p-55, 0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55},
    {-0x1.57d69348ceca0p-1, 0x1.75720992bfbb2p-55, 0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56},
    {-0x1.44cf325091dd6p-1, -0x1.8076a2cfdc6b3p-57, 0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55},
    {-0x1.30ff7fce17035p-1, 0x1.efcc626f74a6fp-57, 0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55},
    {-0x1.1c73b39ae68c8p-1, -0x1.b25dd267f6600p-55, 0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60},
    {-0x1.073879922ffeep-1, 0x1.a5a014347406cp-55, 0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55},
    {-0x1.e2b5d3806f63bp-2, -0x1.e0d891d3c6841p-58, 0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56},
    {-0x1.b5d1009e15cc0p-2, -0x1.5b362cb974183p-57, 0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58},
    {-0x1.87de2a6aea963p-2, 0x1.72cedd3d5a610p-57, 0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56},
    {-0x1.58f9a75ab1fddp-2, 0x1.efdc0d58cf620p-62, 0x1.e212104f686e5p-1, -0x1.014c76c126527p-55},
    {-0x1.294062ed59f06p-2, 0x1.5d28da2c4612dp-56, 0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55},
    {-0x1.f19f97b215f1bp-3, 0x1.42deef11da2c4p-57, 0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56},
    {-0x1.8f8b83c69a60bp-3, 0x1.26d19b9ff8d82p-57, 0x1.f6297cff75cb0p-1, 0x1.562172a361fd3p-56},
    {-0x1.2c8106e8e613ap-3, -0x1.13000a89a11e0p-58, 0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55},
    {-0x1.917a6bc29b42cp-4, 0x1.e2718d26ed688p-60, 0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55},
    {-0x1.91f65f10dd814p-5, 0x1.912bd0d569a90p-61, 0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57},
};
inline constexpr std::uint64_t RowMask = std::size(Rows) - 1;
static_assert((std::size(Rows) & RowMask) == 0);

// The Taylor coefficients, each the double nearest to it (1/2 is exact).
inline constexpr double Sine3 = -1.0 / 6, Sine5 = 1.0 / 120, Sine7 = -1.0 / 5040;
inline constexpr double Cosine2 = 0.5, Cosine4 = 1.0 / 24, Cosine6 = 1.0 / 720,
                        Cosine8 = 1.0 / 40320;

// The fast result y is less than FastError units in its last place (2^-52
// of its binade) from the exact sine f; the rounding test lets y decide only
// when no rounding boundary lies within that distance. The bound, with
// u = 2^-53: every double operation rounds correctly, fl(a op b) = (a op b)
// (1 + e) with |e| <= u, or is exact where said; nothing comes near the
// underflow range.
//
// Reduction below 2^20 (reduceInDoubles of v = |x|, w = 0). n < 2^24.4, so
// n * part1 (28 bits) and n * part2 (24 bits) are exact. n >= 1 only for
// v >= pi/128 > 2^-6, where v is a multiple of 2^-45; part1 is a multiple of
// 2^-31, so t = v - n part1 is a multiple of 2^-45 of magnitude below
// pi/128 + 2^-31 + n |part2 + part3| < 2^-5: exact. part2 is a multiple of
// 2^-58, so s = t - n part2 is too, also below 2^-5: exact. The two-sum of s
// and -q is exact when |s| >= |q|, and |high| < 2^-24 is declined, which
// covers every case where |s| < |q| <= 2^-34.8. So high + low differs from
// x - n pi/64 only by the rounding of n part3 (u 2^24.4 |part3| < 2^-87.8)
// and n tau (< 2^-89.6): delta < 2^-87.4. fl(v 64/pi) is within 2^-27.6 of
// v 64/pi, so n is within 1/2 + 2^-27.6 of it and |h| <= hmax = pi/128 +
// 2^-31 < 0.024544; |low| <= u |high| from the two-sum.
// From 2^20 up, reduceLarge is within 2^-124, the bits past its first 104
// are dropped (< 2^-104) and the second reduction (n <= 16) adds < 2^-105:
// delta < 2^-103.
//
// Evaluation: f = P cos H + Q sin H, H = h + low, |H| >= 2^-24 (1 - u). In
// rows 0 and 64 (P = 0, Q = +-1), f = +-sin H: Q h and P + Q h are exact, y
// is one rounding (half a unit) of +-h + rest, and every other error below is
// a tiny multiple of |h|. In every other row a + H lies at least pi/128 -
// 2^-31 from a multiple of pi, so |f| >= 0.024540 and hmax <= 1.0002 |f|;
// and |P + Q h - f| <= hmax^2/2 + hmax^3/6 + 2u < 3.1e-4 <= 0.0127 |f|.
// As multiples of u |f| there:
//   fl(Q h), the product in the large term:                  <= 1.0002
//   fl(P + fl(Q h)), its sum, |P + Q h| <= 1.0127 |f|:       <= 1.0127
//   rest: small is about u in size; Q h z sinPoly is below hmax^3/6 =
//     2.5e-6 with 7 roundings (z, h z, Q h z, 3 in sinPoly relative to its
//     1/6: the rounded 1/6 and two sums, the product), P z cosPoly below
//     3.02e-4 |P| with 5 (z, P z, 2 in cosPoly relative to its 1/2, the
//     product); then two sums of at most 3.05e-4:
//     u (1.8e-5 + 1.51e-3 + 6.1e-4) / 0.024540:               <= 0.088
//   left out: Pl (1 - cos H) <= u |P| hmax^2/2 = 3.02e-4 u; Ql (sin H - H);
//     Ql low; h in place of H in the series: |P| |low| hmax + |Q| |low|
//     hmax^2/2 <= 6.1e-4 u; the table's rounding (2^-106); the series cut
//     after h^7 and z^4 (hmax^9/9! < 7.9e-5 u): 1.0e-3 u / 0.024540: <= 0.041
//   the reduction, delta / |f| (rows 0, 64: 2^-87.4 / 2^-24):  <= 0.001
// and the last sum, half a unit of y. With y in [2^e, 2^(e+1)), a unit is
// 2^(e-52) and u |f| is at most (1 + 2^-50) units, so |y - f| < 2.15 + 0.5
// units: under 3.
inline constexpr std::int64_t FastError = 3;

// The bound needs every double operation rounded to double. Where the
// compiler evaluates doubles in a wider format instead (FLT_EVAL_METHOD 2:
// the x87 of 32-bit x86 without SSE2, whose registers keep 64 significant
// bits), a sum or product is rounded twice or not at all before the next
// one, the two-sums are not exact and the bound does not hold: there sine
// takes the fixed-point evaluation for every argument, correct bits before
// speed, and the fast one is not used.
inline constexpr bool FastEvaluationExact = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

// The first cut bit, bit 12 of the fraction, decides the rounding; the bits
// below it do not.
inline constexpr std::int64_t CutHalf = std::int64_t{1} << (CutBits - 1);
inline constexpr std::uint64_t CutMask = (std::uint64_t{1} << CutBits) - 1;

// x = k pi/64 + high + low for the row index k (mod 128), with |low| <=
// 2^-53 |high| and |high| at most pi/128 and a hair (2^-31); `small` when
// |high| is below FastReducedFloor, and then high and low are not to be used.
struct DoubleReduced {
  std::uint64_t row;
  double high, low;
  bool small;
};

// Reduces v + w, where |v| < 2^20, |w| <= 2^-53 |v| and v is a multiple of
// 2^-58 wherever |v| >= 2^-6 (below, n is 0): Cody and Waite's way with
// three parts of pi/64.
[[gnu::always_inline]] inline DoubleReduced reduceInDoubles(double v, double w) {
  const double shifted = v * SixtyFourOverPi + RoundToInteger;
  const double n = shifted - RoundToInteger;
  const double t = v - n * PiOver64Part1;  // exact
  const double s = t - n * PiOver64Part2;  // exact
  // high + low = s - q, q = fl(n * part3) - w: Fast2Sum, as |s| > |q|
  // whenever |high| passes the floor.
  const double q = n * PiOver64Part3 - w;
  const double high = s - q;
  const double low = (s - high) - q;
  const double magnitude = std::bit_cast<double>(std::bit_cast<std::uint64_t>(high) & ~DoubleSign);
  return {std::bit_cast<std::uint64_t>(shifted), high, low, magnitude < FastReducedFloor};
}

// The reduction in doubles of an argument from 2^20 up, after the exact one
// in integers.
inline DoubleReduced reduceLargeInDoubles(const Unpacked& x) {
  // reduceLarge leaves |x| = N pi/2 + r, |r| <= pi/4, r in Q0.128; its top
  // 52 bits and the next 52 are each exact as a double.
  const ReducedArgument z = reduceLarge(x.sig, x.exp - ExpBias - FracBits);
  const auto top = static_cast<std::int64_t>(z.magnitude >> 76);
  const auto next =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(z.magnitude >> 24) & DoubleFracMask);
  const double upper = static_cast<double>(top) * 0x1p-52;
  const double lower = static_cast<double>(next) * 0x1p-104;
  const double high = upper + lower;
  const double low = lower - (high - upper);  // Fast2Sum: upper >= lower, or both are 0
  DoubleReduced reduced = z.negative ? reduceInDoubles(-high, -low) : reduceInDoubles(high, low);
  reduced.row += std::uint64_t{z.quadrant} * (std::size(Rows) / 4);
  return reduced;
}

// The sine rounded to 40 bits by the fast evaluation, and whether that
// rounding is certain to be the sine's.
struct FastSine {
  SixByteReal value;
  bool settled;
};

// The fast evaluation, in doubles, for an argument of at least 2^-24.
// Inlined into sine whatever the optimiser thinks (at -O3 it would not be):
// a call would pass the unpacked argument and the result through memory.
[[gnu::always_inline]] inline FastSine fastEvaluation(const SixByteReal& a, const Unpacked& x) {
  DoubleReduced reduced;
  if (x.exp < FastReduceExp) [[likely]] {
    const double magnitude =
        std::bit_cast<double>(((a.stored() & 0xFF) + (DoubleBias - ExpBias)) << DoubleFracBits |
                              (a.stored() << (CutBits - 8) & (FracMask << CutBits)));
    reduced = reduceInDoubles(magnitude, 0);
  } else {
    reduced = reduceLargeInDoubles(x);
  }

  // sin(a + H) = P cos H + Q sin H with a = k pi/64, P = sin a, Q = cos a,
  // H = h + low. With z = h^2, sin H = h + low + h z sinPoly(z) and
  // cos H = 1 - z cosPoly(z) (the Taylor series; the terms left out are in
  // the bound), so that
  //   sin(a + H) = (P + Q h) + ((Pl + Ql h + Q low) + Q h z sinPoly - P z cosPoly),
  // the small terms summed first and the large one last.
  const Row& row = Rows[reduced.row & RowMask];
  const double h = reduced.high;
  const double z = h * h;
  const double z2 = z * z;
  const double sinPoly = (Sine3 + z * Sine5) + z2 * Sine7;
  const double cosPoly = (Cosine2 - z * Cosine4) + z2 * (Cosine6 - z * Cosine8);
  const double small = (row.sineLow + row.cosineLow * h) + row.cosineHigh * reduced.low;
  // The cosine's term, the last of the small ones to be ready, is taken
  // away last.
  const double rest = (small + (row.cosineHigh * (h * z)) * sinPoly) - (row.sineHigh * z) * cosPoly;
  const double y = (row.sineHigh + row.cosineHigh * h) + rest;

  // The rounding test: the rounding boundaries near y lie where the 13 bits
  // below its 40 first are 1000000000000; all within FastError units of y
  // rounds alike unless one of them lies that close.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(y);
  const std::int64_t fromHalf = static_cast<std::int64_t>(bits & CutMask) - CutHalf;
  const bool settled = !reduced.small && (fromHalf >= FastError || fromHalf <= -FastError);
  // A settled y is at least 2^-25 and below 2 in magnitude (its reduced
  // argument is at least 2^-24), so its exponent needs no checks; an
  // unsettled one is not used.
  return {packDoubleInRange(x.sign != (bits >> 63 != 0), bits), settled};
}

}  // namespace numeric::detail
