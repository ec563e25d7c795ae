// The sine, rounded once to 40 bits, by one of two evaluations.
//
// The fast one works in IEEE doubles: reduction to r = x - k*pi/64 with
// |r| <= pi/128 (Cody and Waite's three parts of pi/64 below 2^20; above,
// the exact integer reduction first), a table of sin and cos of k*pi/64 and
// short Taylor series; it settles the rounding when its proven error bound
// allows (all but about 6 arguments in 10000). The accurate one works in
// 128-bit fixed point on integers: unpack; tiny and zero arguments;
// reduction to r = x - N*pi/2 with |r| <= pi/4 using the bits of 2/pi; the
// sine or cosine of r from a table of 26 points and two short series; one
// rounding. Fixed point "Q0.128" holds values in [0, 1) as multiples of
// 2^-128, "Q1.127" values in [0, 2) as multiples of 2^-127.
#include <array>
#include <bit>
#include <optional>

#include "numeric/round_pack.hpp"
#include "numeric/six_byte_real.hpp"

namespace numeric {

using namespace detail;

namespace {

constexpr Uint128 make128(std::uint64_t high, std::uint64_t low) {
  return Uint128{high} << 64 | low;
}

// The high 128 bits of the 256-bit product a * b, less than 3 units short of
// it: the low-by-low product and the carries out of the middle words are left
// out, which saves half the work of an exact product. Each product is thus
// within 2^-125.4 in Q1.127; the accurate evaluation as a whole is within
// about 2^-100 of the sine (measured against MPFR), an error set by the
// 64-bit tail of its series (2^-64 weighed by u^3 <= 2^-36), not by these.
constexpr Uint128 mulHigh(Uint128 a, Uint128 b) {
  const auto a1 = static_cast<std::uint64_t>(a >> 64), a0 = static_cast<std::uint64_t>(a);
  const auto b1 = static_cast<std::uint64_t>(b >> 64), b0 = static_cast<std::uint64_t>(b);
  return Uint128{a1} * b1 + ((Uint128{a1} * b0) >> 64) + ((Uint128{a0} * b1) >> 64);
}

// ============================================================================
// Constants
// ============================================================================

// pi/2 in Q1.127 and pi/4 in Q0.128 (the same bits), rounded down.
inline constexpr Uint128 PiOver2Q1 = make128(0xC90FDAA22168C234, 0xC4C6628B80DC1CD1);
inline constexpr Uint128 PiOver4Q0 = PiOver2Q1;

// The binary fraction of 2/pi, 320 bits, after one word of zeros that stands
// for its integer bits: bit i of the fraction (i = 1 first) is bit 63 + i of
// this sequence, words most significant first.
inline constexpr std::array<std::uint64_t, 6> TwoOverPi = {
    0x0000000000000000, 0xA2F9836E4E441529, 0xFC2757D1F534DDC0,
    0xDB6295993C439041, 0xFE5163ABDEBBC561, 0xB7246E3A424DD2E0,
};

// sin(j/32) and cos(j/32) in Q0.128, rounded to nearest, for j = 0 .. 25
// (cos 0 is 2^128 - 1). Made by tools/sine-table with exact arithmetic.
struct SineCosine {
  Uint128 sine, cosine;
};
inline constexpr SineCosine Table[] = {
    {make128(0x0000000000000000, 0x0000000000000000),
     make128(0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF)},
    {make128(0x07FFAAABBBBA1BA3, 0x2BF904DDB51E4656),
     make128(0xFFE000AAA93E9589, 0x576DA4EC94946FB9)},
    {make128(0x0FFD557776A76D5A, 0x5D259B2F692D4ACB),
     make128(0xFF800AAA4FA69A65, 0x070F73284DE215B9)},
    {make128(0x17F701032550E41A, 0xFC2D1800501A1008),
     make128(0xFEE035FBF35CDA63, 0x2056A6BF1B6B28E0)},
    {make128(0x1FEAAEEE86EE35CA, 0x069A86721F89F85A),
     make128(0xFE00AA93EADE9B6D, 0x1E6A129DF6F18CE5)},
    {make128(0x27D66258BACD96A3, 0xEB335B365C87D594),
     make128(0xFCE1A053E621438B, 0x6D60C76E8C45BF0B)},
    {make128(0x2FB8205F75E56A2B, 0x56A1C4792F856258),
     make128(0xFB835EFCF670DD2C, 0xE6FE7924697EEA14)},
    {make128(0x378DF09DB8C332CE, 0x0D2B53D865582E45),
     make128(0xF9E63E1D9E8B6F6F, 0x2E296BAE5B5ED9C1)},
    {make128(0x3F55DDA9E62AED75, 0x13BD7B8E6A3D1636),
     make128(0xF80AA4FBEF750BA7, 0x83D33CB95F94F8A4)},
    {make128(0x470DF5931AE1D946, 0x076FE0DCFF47FE32),
     make128(0xF5F10A7BB77D3DFA, 0x0C1DA8B578427833)},
    {make128(0x4EB44A5DA74F6002, 0x07AAA090F0734E29),
     make128(0xF399F500C9E9FD37, 0xAE9957263DAB8877)},
    {make128(0x5646F27E8BD65CBE, 0x3A5D61FF06572291),
     make128(0xF105FA4D66B607A6, 0x7D44E04272520443)},
    {make128(0x5DC40955D9084F48, 0xA94675A2498DE5D8),
     make128(0xEE35BF5CCAC89052, 0xCD91DDB734D3A47E)},
    {make128(0x6529AFA7D51B1296, 0x31EC197C0A840A12),
     make128(0xEB29F839F201FD13, 0xB93796827916A78F)},
    {make128(0x6C760C14C8585A51, 0xDBD34660AE6C52AC),
     make128(0xE7E367D2956CFB16, 0xB6AA11E5419CD005)},
    {make128(0x73A74B8F52947B68, 0x1BAF6928EB3FB021),
     make128(0xE462DFC670D421AB, 0x3D1A15901228F147)},
    {make128(0x7ABBA1D12C17BFA1, 0xD92F0D93F60DED9A),
     make128(0xE0A94032DBEA7CED, 0xBDDD9DA2FAFAD985)},
    {make128(0x81B149CE34CAA5A4, 0xE650F8D09FD4D6AA),
     make128(0xDCB7777AC4207051, 0x68F31E3EB780CE9D)},
    {make128(0x88868625B4E1DBB2, 0x3133101330225272),
     make128(0xD88E820B1526311D, 0xD561EFBC0C1A9A53)},
    {make128(0x8F39A191B2BA6122, 0xA3FA4F41D5A3FFD4),
     make128(0xD42F6A1B9F0168CD, 0xF031C2F63C8D9305)},
    {make128(0x95C8EF544210EC0B, 0x91C49BD2AA09E851),
     make128(0xCF9B476C897C25C5, 0xBFE750DD3F308EAF)},
    {make128(0x9C32CBA2B14156EF, 0x05256C4F857991CA),
     make128(0xCAD33F00658FE5E8, 0x204BBC0F3A66A0E7)},
    {make128(0xA2759C0E79C35582, 0x527C32B55F5405C2),
     make128(0xC5D882D2EE48030C, 0x7C07D28E981E3480)},
    {make128(0xA88FCFEBD9A8DD47, 0xE2F3C76EF9E24399),
     make128(0xC0AC518C8B6AE710, 0xBA37A3EEB90CB15B)},
    {make128(0xAE7FE0B5FC786B2D, 0x966E1D6AF140A488),
     make128(0xBB4FF632A908F73E, 0xC151839CB9D993B5)},
    {make128(0xB44452709A597529, 0x05913765434A59D1),
     make128(0xB5C4C7D4F7DAE915, 0xAC786CCF4B1A498D)},
};
inline constexpr int TableShift = 123;  // the table's step 1/32 in Q0.128

// 1/n! for n = first, first + 2, ... in fixed point with `fractionBits`
// bits below the point (127 for Q1.127, 64 for Q0.64, 63 for Q1.63).
template <typename T, std::size_t Count>
constexpr std::array<T, Count> inverseFactorials(unsigned first, int fractionBits) {
  const Uint128 One = Uint128{1} << fractionBits;
  std::array<T, Count> c{};
  Uint128 factorial = 1;
  for (unsigned n = 2; n <= first; ++n) factorial *= n;
  for (std::size_t i = 0; i < Count; ++i) {
    c[i] = static_cast<T>(One / factorial);
    const unsigned n = first + 2 * static_cast<unsigned>(i);
    factorial *= Uint128{n + 1} * (n + 2);
  }
  return c;
}

// With h = r - j/32, |h| <= 1/64 and u = h^2 <= 2^-12:
//   sin h = h * (1/1! - u/3! + u^2/5! - u^3 * (1/7! - u/9! + u^2/11! - u^3/13!)),
//   cos h = 1/0! - u/2! + u^2/4! - u^3 * (1/6! - u/8! + u^2/10! - u^3/12!).
// The bracket after u^3 is below 2^-12 and weighs at most 2^-36, so 64 bits
// do for it; the first omitted terms are below 2^-119.
inline constexpr auto SineHead = inverseFactorials<Uint128, 3>(1, 127);         // 1/1!, 1/3!, 1/5!
inline constexpr auto SineTail = inverseFactorials<std::uint64_t, 4>(7, 64);    // 1/7! ... 1/13!
inline constexpr auto CosineHead = inverseFactorials<Uint128, 3>(0, 127);       // 1/0!, 1/2!, 1/4!
inline constexpr auto CosineTail = inverseFactorials<std::uint64_t, 4>(6, 64);  // 1/6! ... 1/12!

// ============================================================================
// Reduction
// ============================================================================

// x = N * pi/2 + r with N taken mod 4 and r = ±magnitude, magnitude in Q0.128.
struct Reduced {
  unsigned quadrant;
  bool negative;
  Uint128 magnitude;
};

// |x| = sig * 2^shift, sig < 2^40, |x| > pi/4. Multiplies sig by the 192 bits
// of 2/pi that decide the two lowest integer bits and the fraction of
// |x| * 2/pi: the higher bits only add multiples of 4, and the lower ones move
// the fraction by less than 2^-150.
constexpr Reduced reduceLarge(std::uint64_t sig, int shift) {
  // The window starts at fraction bit shift - 1, so the product has exactly
  // 190 fraction bits; a leading word of zeros covers shift >= -62.
  const auto offset = static_cast<unsigned>(shift + 62);
  const unsigned word = offset / 64, bit = offset % 64;
  std::array<std::uint64_t, 3> w{};
  for (unsigned j = 0; j < 3; ++j) {
    w[j] = TwoOverPi[word + j] << bit;
    if (bit != 0) w[j] |= TwoOverPi[word + j + 1] >> (64 - bit);
  }

  // The 232-bit product sig * w as four 64-bit limbs, least significant first.
  const Uint128 p2 = Uint128{sig} * w[2], p1 = Uint128{sig} * w[1], p0 = Uint128{sig} * w[0];
  const auto l0 = static_cast<std::uint64_t>(p2);
  Uint128 t = (p2 >> 64) + static_cast<std::uint64_t>(p1);
  const auto l1 = static_cast<std::uint64_t>(t);
  t = (t >> 64) + (p1 >> 64) + static_cast<std::uint64_t>(p0);
  const auto l2 = static_cast<std::uint64_t>(t);

  // Integer bits 191..190 are N mod 4; bits 189..62 the fraction in Q0.128.
  constexpr std::uint64_t Low62 = (std::uint64_t{1} << 62) - 1;
  Reduced z{static_cast<unsigned>(l2 >> 62), false,
            Uint128{l2 & Low62} << 66 | Uint128{l1} << 2 | l0 >> 62};
  if (z.magnitude >> 127) {  // fraction >= 1/2: round N up, r = (fraction - 1) * pi/2
    z.quadrant = (z.quadrant + 1) % 4;
    z.negative = true;
    z.magnitude = -z.magnitude;
  }
  // |fraction| <= 1/2, so |r| <= pi/4 < 1: from Q1.127 back to Q0.128.
  z.magnitude = mulHigh(z.magnitude, PiOver2Q1) << 1;
  return z;
}

// ============================================================================
// Series
// ============================================================================

// head[0] - u * (head[1] - u * (head[2] - u * tail(u))) in Q1.127, the tail
// tail[0] - u * (tail[1] - ...) worked in Q0.64. Every bracket stays positive
// because each term is far larger than u times the next.
constexpr Uint128 series(const std::array<Uint128, 3>& head,
                         const std::array<std::uint64_t, 4>& tail, Uint128 u) {
  const auto u64 = static_cast<std::uint64_t>(u >> 64);
  std::uint64_t t = tail[3];
  for (std::size_t i = 3; i-- > 0;)
    t = tail[i] - static_cast<std::uint64_t>((Uint128{u64} * t) >> 64);
  Uint128 z = Uint128{t} << 63;
  for (std::size_t i = 3; i-- > 0;) z = head[i] - mulHigh(u, z);
  return z;
}

// sin r or cos r in Q1.127 for 0 <= r <= pi/4 in Q0.128: the nearest table
// entry and the series of the rest, sin(a + h) = sin a cos h + cos a sin h
// and cos(a + h) = cos a cos h - sin a sin h.
constexpr Uint128 sineOrCosine(Uint128 r, bool cosine) {
  const auto j = static_cast<std::size_t>((r + (Uint128{1} << (TableShift - 1))) >> TableShift);
  const Uint128 a = Uint128{j} << TableShift;
  const bool below = r < a;  // h < 0
  const Uint128 h = below ? a - r : r - a;
  const Uint128 u = mulHigh(h, h);
  const Uint128 sinH = mulHigh(h, series(SineHead, SineTail, u));
  const Uint128 cosH = series(CosineHead, CosineTail, u);

  // Written without branches: which way h and the quadrant go is different
  // from one argument to the next.
  const SineCosine& t = Table[j];
  const Uint128 first = mulHigh(cosine ? t.cosine : t.sine, cosH);
  const Uint128 second = mulHigh(cosine ? t.sine : t.cosine, sinH);
  const Uint128 subtract = -Uint128{below != cosine};  // all ones to subtract the second term
  return first + ((second ^ subtract) - subtract);
}

// ============================================================================
// The fast evaluation in doubles
// ============================================================================

// Below 2^-24 the sine rounds to x itself: x - sin x < x^3/6 is at most
// 1/766 of the distance from x to the rounding boundary below it (half a
// unit in the last place, 2^-65 for x just under 2^-24, where x^3/6 is
// 2^-74.6; at a power of two the boundary is a quarter unit away and x^3/6
// smaller by 8), and sin x is never an exact boundary.
inline constexpr int TinyExp = ExpBias - 24;

// IEEE double precision: the fields of its bits.
constexpr int DoubleFracBits = 52;
constexpr int DoubleBias = 1023;
constexpr std::uint64_t DoubleSign = std::uint64_t{1} << 63;
constexpr std::uint64_t DoubleFracMask = (std::uint64_t{1} << DoubleFracBits) - 1;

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

// The first bit below the 40 kept bits of a double's 53 is bit 12 of its
// fraction: it decides the rounding, the bits below it do not.
inline constexpr int CutBits = DoubleFracBits - FracBits;  // 13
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
  const Reduced z = reduceLarge(x.sig, x.exp - ExpBias - FracBits);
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
[[gnu::always_inline]] inline FastSine fastSine(const SixByteReal& a, const Unpacked& x) {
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

// (-1)^sign * z * 2^-127, rounded once to 40 bits.
SixByteReal roundFixedPoint(bool sign, Uint128 z) {
  if (z == 0) return {};
  const auto high = static_cast<std::uint64_t>(z >> 64);
  const int top = high != 0 ? 127 - std::countl_zero(high)
                            : 63 - std::countl_zero(static_cast<std::uint64_t>(z));
  const auto sig = top >= RoundTop ? static_cast<std::uint64_t>(z >> (top - RoundTop))
                                   : static_cast<std::uint64_t>(z) << (RoundTop - top);
  return roundPack(sign, top + 2, sig).value;
}

}  // namespace

namespace {

// An argument made ready for the series: reduced to r, with the sign and the
// series its sine needs; or, for zero and tiny arguments, the sine itself.
struct Prepared {
  std::optional<SixByteReal> result;  // the sine, when no series is needed
  bool sign = false;                  // of the sine
  bool useCosine = false;             // sin x = ±cos r rather than ±sin r
  Uint128 r = 0;                      // |r| <= pi/4 in Q0.128
};

Prepared prepare(const SixByteReal& a) {
  if (a.isZero()) return {SixByteReal{}};
  const Unpacked x = unpack(a);

  if (x.exp < TinyExp) return {a};

  const int shift = x.exp - ExpBias - FracBits;  // |x| = x.sig * 2^shift
  Reduced r{0, false, 0};
  if (x.exp < ExpBias) r.magnitude = Uint128{x.sig} << (128 + shift);  // exact: shift >= -63
  if (x.exp >= ExpBias || r.magnitude > PiOver4Q0) r = reduceLarge(x.sig, shift);

  // sin(N*pi/2 + r) is sin r, cos r, -sin r, -cos r for N mod 4 = 0, 1, 2, 3.
  Prepared p;
  p.useCosine = (r.quadrant & 1) != 0;
  p.sign = (x.sign != (r.quadrant >= 2)) != (r.negative && !p.useCosine);
  p.r = r.magnitude;
  return p;
}

}  // namespace

namespace {

// The sine of an argument of at least 2^-24: the fast evaluation's, or the
// accurate one's where the fast one declines.
[[gnu::always_inline]] inline SixByteReal settledSine(const SixByteReal& a, const Unpacked& x) {
  const FastSine z = fastSine(a, x);
  if (z.settled) return z.value;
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
  if (x.exp < TinyExp) return std::nullopt;
  const FastSine z = numeric::fastSine(a, x);
  if (z.settled) return z.value;
  return std::nullopt;
}

SixByteReal detail::accurateSine(const SixByteReal& a) noexcept {
  const Prepared p = prepare(a);
  if (p.result) return *p.result;
  return roundFixedPoint(p.sign, sineOrCosine(p.r, p.useCosine));
}

}  // namespace numeric
