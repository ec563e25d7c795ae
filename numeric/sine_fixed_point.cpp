// The accurate evaluation of the sine, in 128-bit fixed point on integers:
// unpack; tiny and zero arguments; reduction to r = x - N*pi/2 with
// |r| <= pi/4 using the bits of 2/pi; the sine or cosine of r from a table of
// 26 points and two short series; one rounding.
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "numeric/round_pack.hpp"
#include "numeric/sine_reduction.hpp"
#include "numeric/six_byte_real.hpp"

namespace numeric {

using namespace detail;

namespace {

// ============================================================================
// Constants
// ============================================================================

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

// (-1)^sign * z * 2^-127, rounded once to 40 bits.
SixByteReal roundFixedPoint(bool sign, Uint128 z) {
  if (z == 0) return {};
  const int top = bitLength(z) - 1;
  const auto sig = top >= RoundTop ? static_cast<std::uint64_t>(z >> (top - RoundTop))
                                   : static_cast<std::uint64_t>(z) << (RoundTop - top);
  return roundPack(sign, top + 2, sig).value;
}

// ============================================================================
// The argument
// ============================================================================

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
  ReducedArgument r{0, false, 0};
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

SixByteReal detail::accurateSine(const SixByteReal& a) noexcept {
  const Prepared p = prepare(a);
  if (p.result) return *p.result;
  return roundFixedPoint(p.sign, sineOrCosine(p.r, p.useCosine));
}

}  // namespace numeric
