// Decimal text of six-byte values both ways: the exact ways, in full, which
// the quick ones (shortest_fast.hpp, parse_fast.hpp) fall back on and are
// tested against; the text of the digits; the syntax of a decimal.
#include "numeric/decimal.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "numeric/decimal_detail.hpp"
#include "numeric/parse_fast.hpp"
#include "numeric/round_pack.hpp"
#include "numeric/shortest_fast.hpp"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define SAMPLER_DIGITS_SSE2 1
#endif

namespace numeric {

using namespace detail;

namespace {

// ============================================================================
// Shortest decimal, exactly
// ============================================================================

// floor(y * g / 2^128) with the odd bit, for y < 2^47, in full. With g exact
// (k <= 0) the fraction is exact. With g one more than the truncated power
// (k > 0) the product is above the exact one by less than 2^-81, where the
// exact fraction is a multiple of 5^-k, at least 2^-61 (k <= 26): its top 64
// bits alone are non-zero exactly when it is.
std::uint64_t scaledToOdd(std::uint64_t y, std::uint64_t gHigh, std::uint64_t gLow,
                          std::uint64_t lowFractionMask) {
  const Uint128 a = Uint128{y} * gHigh;
  const Uint128 b = Uint128{y} * gLow;
  const std::uint64_t fraction = lowHalf(a) + highHalf(b);
  const std::uint64_t integer = highHalf(a) + static_cast<std::uint64_t>(fraction < lowHalf(a));
  return integer | static_cast<std::uint64_t>((fraction | (lowHalf(b) & lowFractionMask)) != 0);
}

// The value c * 2^q over 10^k in full, with the ends of its range: the
// decimals that read back to the value. In units of a quarter of the last
// place the value is 4c, and those decimals lie in [4c - 2, 4c + 2): the
// lower midpoint rounds away from zero to c, the upper one to the next
// value. Below a power of two the next smaller value is half as far: 4c - 1.
// The range is then 3/4 of a unit wide, and its decimal exponent is that of
// 3/4 * 2^q: either way the range holds at least one multiple of 10^k and at
// most one of 10^(k + 1).
Scaled scaledInFull(std::uint64_t c, const Scale& scale, bool closerBelow) {
  const Power10& g = power10(-scale.k);
  const std::uint64_t gLow = g.low + static_cast<std::uint64_t>(scale.k > 0);  // never below 10^-k
  const std::uint64_t lowFractionMask = scale.k > 0 ? 0 : ~std::uint64_t{0};
  const auto scaled = [&](std::uint64_t quarters) {
    return scaledToOdd(quarters << scale.h, g.high, gLow, lowFractionMask);
  };
  return {scaled(4 * c), scaled(4 * c - (closerBelow ? 1 : 2)), scaled(4 * c + 2)};
}

// The same in full, for any value other than zero.
Shortest shortestInFull(const Unpacked& u) {
  const bool closerBelow = u.sig == ImpliedBit;
  const Scale scale = scaleOf(u.exp - ExpBias - FracBits, closerBelow);
  const Scaled scaled = scaledInFull(u.sig, scale, closerBelow);
  const std::uint64_t digits = digitsIn(scaled, closerBelow);
  return {{digits, scale.k, u.sign},
          12 + static_cast<int>(digits >= Pow10[12]) + static_cast<int>(digits >= Pow10[13])};
}

// The decimal without the zeros after its digits.
Decimal withoutTrailingZeros(Decimal d) {
  for (; d.digits % 10 == 0; d.digits /= 10) ++d.exponent;
  return d;
}

}  // namespace

Decimal shortestDecimal(const SixByteReal& a) noexcept {
  if (a.isZero()) return {0, 0, false};
  const Unpacked u = unpack(a);
  const auto quickly = shortestQuickly(u);
  return withoutTrailingZeros((quickly ? *quickly : shortestInFull(u)).decimal);
}

std::optional<Decimal> detail::shortestQuickly(const SixByteReal& a) noexcept {
  if (a.isZero()) return std::nullopt;
  const auto quickly = shortestQuickly(unpack(a));
  if (!quickly) return std::nullopt;
  return withoutTrailingZeros(quickly->decimal);
}

Decimal detail::shortestExactly(const SixByteReal& a) noexcept {
  if (a.isZero()) return {0, 0, false};
  return withoutTrailingZeros(shortestInFull(unpack(a)).decimal);
}

namespace {

// '0' in each byte.
inline constexpr std::uint64_t Zeros64 = 0x3030'3030'3030'3030;

// The eight decimal digits of n < 10^8 in ASCII, leading zeros included, one
// to a byte, the first in the lowest: split into halves of four, each into
// two pairs, each pair into two digits, all halves at once in one word.
constexpr std::uint64_t eightDigits(std::uint64_t n) {
  std::uint64_t x = n / 10'000 | (n % 10'000) << 32;
  const std::uint64_t hundreds = (x * 10'486) >> 20 & 0x0000'007F'0000'007F;  // /100 below 10^4
  x = hundreds | (x - hundreds * 100) << 16;
  const std::uint64_t tens = (x * 103) >> 10 & 0x000F'000F'000F'000F;  // /10 below 100
  return (tens | (x - tens * 10) << 8) + Zeros64;
}

// The digits as they are in memory, the first in the lowest byte.
constexpr std::uint64_t textWord(const char (&text)[9]) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(text[i]);
  return word;
}
static_assert(eightDigits(0) == textWord("00000000") &&
              eightDigits(12'345'678) == textWord("12345678") &&
              eightDigits(99'999'999) == textWord("99999999") &&
              eightDigits(10'203'040) == textWord("10203040"));

// Stores the lowest `size` bytes of a word, the lowest byte first.
template <typename Word>
void store(char* out, Word bytes, std::size_t size) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &bytes, size);
  } else {
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(bytes >> (8 * i));
  }
}

// Sixteen bytes of text, the first in the lowest byte: the fourteen digits of
// a number, then "00"; and how many of them count, up to the last that is
// not 0. The text is built and stored in one piece, in an SSE2 register
// where there is one and as a 128-bit integer elsewhere.
#ifdef SAMPLER_DIGITS_SSE2
using Text = __m128i;
#else
using Text = Uint128;
#endif

struct DigitText {
  Text text;
  int length;
};

// For 10^13 <= n < 10^14, split into halves of eight digits.
inline DigitText fourteenDigits(std::uint64_t n) {
  constexpr std::uint64_t Eight = 100'000'000;
  const std::uint64_t high = n / Eight, low = n % Eight;
#ifdef SAMPLER_DIGITS_SSE2
  // Both halves at once, 16 bits a number: each half into fours (in the two
  // 64-bit lanes); each four spread over four lanes, and those multiplied
  // into x / 1000, x / 100, x / 10 and x (4x * 8389 / 2^16 / 2^9 and so on,
  // right for every x < 10^4); each digit then that less ten times the one
  // before it. The two leading zeros of the sixteen digits are shifted out.
  const __m128i halves = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
  const __m128i tenThousandth = _mm_set1_epi32(static_cast<int>(0xD1B7'1759));  // 2^45 / 10^4, up
  const __m128i fours = _mm_srli_epi64(_mm_mul_epu32(halves, tenThousandth), 45);
  const __m128i rest = _mm_sub_epi32(halves, _mm_mul_epu32(fours, _mm_set1_epi32(10'000)));
  const __m128i both = _mm_or_si128(fours, _mm_slli_epi64(rest, 32));  // per half: four, rest
  const __m128i spreadHigh = _mm_shufflelo_epi16(both, 0xA0);          // words 0, 0, 2, 2
  const __m128i spreadLow = _mm_shufflehi_epi16(both, 0xA0);
  constexpr short Top = -32768;  // 2^15 as a 16-bit word
  const __m128i scale = _mm_setr_epi16(8389, 5243, 13108, Top, 8389, 5243, 13108, Top);
  const __m128i shift =
      _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, Top, 1 << 7, 1 << 11, 1 << 13, Top);
  const auto digitsOf = [&](__m128i spread) {
    const __m128i prefixes =
        _mm_mulhi_epu16(_mm_mulhi_epu16(_mm_slli_epi16(spread, 2), scale), shift);
    return _mm_sub_epi16(prefixes,
                         _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16));
  };
  const __m128i values =
      _mm_srli_si128(_mm_packus_epi16(digitsOf(_mm_unpacklo_epi32(spreadHigh, spreadHigh)),
                                      digitsOf(_mm_unpackhi_epi32(spreadLow, spreadLow))),
                     2);
  // The bytes that are not 0, up to the last; the first digit always is one,
  // and `| 1` says so to the compiler, which then counts without a test.
  const auto counted =
      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(values, _mm_setzero_si128())));
  return {_mm_add_epi8(values, _mm_set1_epi8('0')), static_cast<int>(std::bit_width(counted | 1))};
#else
  const Uint128 zeros = Uint128{Zeros64} << 64 | Zeros64;
  const Uint128 text =
      (Uint128{eightDigits(low)} << 64 | eightDigits(high)) >> 16 | Uint128{Zeros64} << 112;
  const Uint128 counted = text ^ zeros;
  const int after = highHalf(counted) != 0 ? std::countl_zero(highHalf(counted))
                                           : 64 + std::countl_zero(lowHalf(counted));
  return {text, 16 - after / 8};
#endif
}

#ifdef SAMPLER_DIGITS_SSE2
// Bytes 0 to n - 1 of 16 set, for n = 0..16.
constexpr std::array<std::array<std::uint8_t, 16>, 17> makeFirstBytes() {
  std::array<std::array<std::uint8_t, 16>, 17> masks{};
  for (std::size_t n = 0; n <= 16; ++n)
    for (std::size_t i = 0; i < n; ++i) masks[n][i] = 0xFF;
  return masks;
}
alignas(16) inline constexpr auto FirstBytes = makeFirstBytes();

// The text with room for a point before byte n < 16: what follows moved one
// byte on.
inline Text withRoomAt(Text text, int n) {
  const __m128i first = _mm_load_si128(
      reinterpret_cast<const __m128i*>(FirstBytes[static_cast<std::size_t>(n)].data()));
  return _mm_or_si128(_mm_and_si128(first, text), _mm_andnot_si128(first, _mm_slli_si128(text, 1)));
}

inline void storeText(char* out, Text text) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), text);
}

inline char firstByte(Text text) { return static_cast<char>(_mm_cvtsi128_si32(text)); }
#else
inline Text withRoomAt(Text text, int n) {
  const Uint128 first = (Uint128{1} << (8 * n)) - 1;
  return (text & first) | ((text << 8) & ~first);
}

inline void storeText(char* out, Text text) {
  store(out, lowHalf(text), 8);
  store(out + 8, highHalf(text), 8);
}

inline char firstByte(Text text) { return static_cast<char>(lowHalf(text)); }
#endif

// "e-39" to "e+38", the exponents a value can have, each as four bytes of
// one word, the first in the lowest.
constexpr std::array<std::uint32_t, 78> makeExponentTexts() {
  std::array<std::uint32_t, 78> texts{};
  for (int e = -39; e <= 38; ++e) {
    const int magnitude = e < 0 ? -e : e;
    texts[static_cast<std::size_t>(e + 39)] =
        static_cast<std::uint32_t>('e' | (e < 0 ? '-' : '+') << 8 | ('0' + magnitude / 10) << 16 |
                                   ('0' + magnitude % 10) << 24);
  }
  return texts;
}
inline constexpr auto ExponentTexts = makeExponentTexts();

// Writes the magnitude of a shortest decimal at `out`.
[[gnu::always_inline]] inline char* writeMagnitude(const Shortest& shortest, char* out) {
  // The digits as fourteen, and the exponent of the first.
  const Decimal& d = shortest.decimal;
  const std::uint64_t scale = Pow10[static_cast<std::size_t>(14 - shortest.count)];
  const DigitText digits = fourteenDigits(d.digits * scale);
  const int leading = d.exponent + shortest.count - 1;

  // The text is stored whole, the bytes past its end written over (within
  // ShortestRoom), in place of choosing among lengths. The zeros after the
  // digits fill a whole number up to its point.
  if (static_cast<unsigned>(leading) < 15) {
    const int point = leading + 1;  // "1234.5", "1200"
    storeText(out, withRoomAt(digits.text, point));
    out[point] = '.';
    return out + (point < digits.length ? digits.length + 1 : point);
  }
  if (static_cast<unsigned>(leading + 4) < 4) {
    store(out, Zeros64 ^ std::uint64_t{'.' ^ '0'} << 8, 8);  // "0.001234"
    out += 1 - leading;
    storeText(out, digits.text);
    return out + digits.length;
  }
  storeText(out + 1, digits.text);  // "1.234e-05", "1e+38"
  out[0] = firstByte(digits.text);
  out[1] = '.';
  out += digits.length > 1 ? digits.length + 1 : 1;
  store(out, ExponentTexts[static_cast<std::size_t>(leading + 39)], 4);
  return out + 4;
}

[[gnu::noinline]] char* writeInFull(const SixByteReal& a, char* out) {
  return writeMagnitude(shortestInFull(unpack(a)), out);
}
}  // namespace

char* writeShortest(const SixByteReal& a, char* out) noexcept {
  if (a.isZero()) {
    *out = '0';
    return out + 1;
  }
  const Unpacked u = unpack(a);
  *out = '-';  // kept only when negative: the text starts after it
  out += u.sign ? 1 : 0;
  if (const auto d = shortestQuickly(u)) [[likely]]
    return writeMagnitude(*d, out);
  return writeInFull(a, out);
}

std::string shortest(const SixByteReal& a) {
  alignas(ShortestAlignment) char text[ShortestRoom];
  return {text, writeShortest(a, text)};
}

// ============================================================================
// Parsing: exactly, in big integers
// ============================================================================

namespace {

// A non-negative integer of up to 100 words of 32 bits, least significant
// first. The largest held is a numerator of 768 digits shifted left by up to
// 175 bits, about 2730 bits (86 words), and a shift writes one word past the
// number.
class Big {
 public:
  explicit Big(std::uint32_t v = 0) {
    words_[0] = v;
    size_ = v != 0 ? 1 : 0;
  }

  void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < size_; ++i) {
      carry += std::uint64_t{words_[i]} * factor;
      words_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) words_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiplyByPow10(int n) {
    for (; n >= 9; n -= 9) multiplyAdd(1'000'000'000, 0);
    if (n > 0) multiplyAdd(static_cast<std::uint32_t>(Pow10[static_cast<std::size_t>(n)]), 0);
  }

  void shiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const auto words = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    words_[size_ + words] = 0;
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t w = std::uint64_t{words_[i]} << rest;
      words_[i + words + 1] |= static_cast<std::uint32_t>(w >> 32);
      words_[i + words] = static_cast<std::uint32_t>(w);
    }
    for (std::size_t i = 0; i < words; ++i) words_[i] = 0;
    size_ += words + 1;
    trim();
  }

  // *this -= b * factor, b * factor <= *this.
  void subtractMultiple(const Big& b, std::uint64_t factor) {
    Uint128 carry = 0;  // of b * factor, word by word
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      if (i < b.size_) carry = carry + Uint128{b.words_[i]} * factor;
      const std::int64_t d = std::int64_t{words_[i]} - borrow - static_cast<std::uint32_t>(carry);
      carry = carry >> 32;
      borrow = d < 0 ? 1 : 0;
      words_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    trim();
  }

  // floor(*this / 2^bits), which must be below 2^128.
  Uint128 shiftedDown(int bits) const {
    const auto first = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    Uint128 z = 0;
    for (std::size_t i = size_; i-- > first;) z = z << 32 | words_[i];
    z = z >> rest;
    if (rest != 0 && first + 5 <= size_) z = z | Uint128{words_[first + 4]} << (128 - rest);
    return z;
  }

  int bitLength() const {
    if (size_ == 0) return 0;
    return static_cast<int>(32 * size_) - std::countl_zero(words_[size_ - 1]);
  }

  friend bool operator>=(const Big& a, const Big& b) {
    if (a.size_ != b.size_) return a.size_ > b.size_;
    for (std::size_t i = a.size_; i-- > 0;)
      if (a.words_[i] != b.words_[i]) return a.words_[i] > b.words_[i];
    return true;
  }

  // *this -= b, b <= *this.
  void subtract(const Big& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      std::int64_t d =
          std::int64_t{words_[i]} - borrow - (i < b.size_ ? std::int64_t{b.words_[i]} : 0);
      borrow = d < 0 ? 1 : 0;
      words_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    trim();
  }

 private:
  void trim() {
    while (size_ > 0 && words_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, 100> words_;  // those from size_ on are never read
  std::size_t size_ = 0;
};

// Significant digits kept. The midpoints between neighbouring values, and the
// values themselves, have fewer than 140 significant digits, so a decimal cut
// after this many lies on the same side of each of them as the whole one.
constexpr std::size_t KeptDigits = 768;

// The value nearest to (-1)^sign * mantissa * 10^exponent, the mantissa its
// digits with at most one point (at least one digit), worked out exactly.
Computed parseInFull(bool sign, std::string_view mantissa, long long exponent) {
  std::array<char, KeptDigits> kept;
  std::size_t keptCount = 0;
  long long point = exponent;  // the decimal exponent of the place after the leading kept digit
  bool seenPoint = false;
  for (const char c : mantissa) {
    if (c == '.') {
      seenPoint = true;
      continue;
    }
    if (keptCount == 0 && c == '0') {
      if (seenPoint) --point;
      continue;
    }
    if (!seenPoint) ++point;
    if (keptCount < KeptDigits) kept[keptCount++] = c;
  }

  // value = 0.kept * 10^point, in [10^(point - 1), 10^point).
  while (keptCount > 0 && kept[keptCount - 1] == '0') --keptCount;
  if (keptCount == 0) return Computed{};
  if (point - 1 >= 39) return Computed{SixByteReal{}, ArithmeticError::Overflow};  // above 1.7e38
  if (point <= -39) return Computed{};  // below 10^-39, which rounds to zero
  const int power = static_cast<int>(point) - static_cast<int>(keptCount);  // value = D * 10^power

  // floor(D * 10^power * 2^s), the quotient of two big integers, 43 or 44
  // bits long.
  Big numerator, denominator(1);
  for (std::size_t i = 0; i < keptCount; i += 9) {
    std::uint32_t chunk = 0, scale = 1;
    for (std::size_t j = i; j < keptCount && j < i + 9; ++j) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(kept[j] - '0');
      scale *= 10;
    }
    numerator.multiplyAdd(scale, chunk);
  }
  if (power >= 0)
    numerator.multiplyByPow10(power);
  else
    denominator.multiplyByPow10(-power);
  const int s = 43 - (numerator.bitLength() - denominator.bitLength());  // quotient in (2^42, 2^44)
  if (s > 0)
    numerator.shiftLeft(s);
  else
    denominator.shiftLeft(-s);

  // The top bits of both give the quotient or a little less: with the
  // denominator's top 63 bits t (t >= 2^62) and the numerator's bits from
  // the same place n, n / (t + 1) falls short of the quotient by less than
  // 2^44 / 2^62 + 1. The remainder then settles it.
  const int cut = std::max(denominator.bitLength() - 63, 0);
  const Uint128 top = numerator.shiftedDown(cut);
  const auto t = static_cast<std::uint64_t>(denominator.shiftedDown(cut));
  auto quotient = static_cast<std::uint64_t>(top / (cut == 0 ? t : t + 1));
  numerator.subtractMultiple(denominator, quotient);
  while (numerator >= denominator) {
    numerator.subtract(denominator);
    ++quotient;
  }
  // Ties away from zero look at no bit below the first one cut.
  return normRoundPack(sign, ExpBias + RoundTop - s, quotient);
}

// Eight bytes at p as one word, the first in the lowest byte.
std::uint64_t loadEight(const char* p) {
  std::uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 8);
  } else {
    for (int i = 0; i < 8; ++i) v |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return v;
}

// The number that eight ASCII digits stand for, the first in the lowest
// byte: pairs of digits first, then the four pairs at once, each multiplied
// by its power of 100 into the upper half of one word.
constexpr std::uint64_t eightDigitsValue(std::uint64_t v) {
  v -= Zeros64;
  v = v * 10 + (v >> 8);  // bytes 0, 2, 4, 6: the pairs, the first in byte 0
  constexpr std::uint64_t Pairs = 0x0000'00FF'0000'00FF;
  constexpr std::uint64_t Scale02 = 100 + (std::uint64_t{1'000'000} << 32);  // pairs 0 and 2
  constexpr std::uint64_t Scale13 = 1 + (std::uint64_t{10'000} << 32);       // pairs 1 and 3
  return ((v & Pairs) * Scale02 + (v >> 16 & Pairs) * Scale13) >> 32;
}

// The top bit of each byte of a word that is no ASCII digit, and perhaps of
// some after the first: a byte above '9' carries into its top bit when 0x46
// is added, one below '0' borrows into it when '0' is taken away, and the
// first byte that is no digit has neither a carry nor a borrow from the
// digits before it, so it shows.
constexpr std::uint64_t notDigits(std::uint64_t v) {
  return ((v + 0x4646'4646'4646'4646) | (v - Zeros64)) & 0x8080'8080'8080'8080;
}

// Reads the digits from p on into w (times 10 for each, wrapping past 2^64:
// the caller counts them); returns where they end. One at a time.
const char* readDigits(const char* p, const char* end, std::uint64_t& w) {
  for (unsigned digit = 0; p != end && (digit = static_cast<unsigned char>(*p - '0')) < 10; ++p)
    w = w * 10 + digit;
  return p;
}

// The same eight bytes at a time, in a text of eight bytes or more: the
// eight from p, or the text's last eight shifted down so that those past
// its end are zero bytes. Each word's leading digits are counted, not
// looped over, and zeros are put before them.
const char* readDigitsByWord(const char* p, const char* end, std::uint64_t& w) {
  for (;;) {
    const char* const from = std::min(p, end - 8);
    const auto skipped = static_cast<unsigned>(4 * (p - from));  // half the bits: 0 to 32
    const std::uint64_t v = loadEight(from) >> skipped >> skipped;
    const std::uint64_t bad = notDigits(v);
    if (bad == 0) {
      w = w * 100'000'000 + eightDigitsValue(v);
      p += 8;
      continue;
    }
    const int n = std::countr_zero(bad) / 8;  // 0 to 7
    w = w * Pow10[static_cast<std::size_t>(n)] +
        eightDigitsValue((v << (8 * (7 - n)) << 8) | Zeros64 >> (8 * n));
    return p + n;
  }
}

// The first 19 significant digits of a decimal as a number, how many digits
// came after them, and whether any of those was not zero.
struct Significand {
  std::uint64_t w = 0;
  long long dropped = 0;
  bool more = false;
};

// The same for the digits of a mantissa, a point among them or not.
Significand firstDigits(std::string_view mantissa) {
  Significand z;
  int taken = 0;
  for (const char c : mantissa) {
    if (c == '.' || (taken == 0 && c == '0')) continue;
    if (taken < 19) {
      z.w = z.w * 10 + static_cast<unsigned>(c - '0');
      ++taken;
    } else {
      ++z.dropped;
      z.more = z.more || c != '0';
    }
  }
  return z;
}

}  // namespace

namespace {

// Which way parseWith takes to the value.
enum class Way {
  Either,  // the quick one where it settles the value, else the exact one
  Quick,   // the quick one alone: nothing where it does not settle it
  Exact,   // the exact one alone
};

template <Way way>
[[gnu::always_inline]] inline std::optional<Computed> parseWith(std::string_view text) noexcept {
  // Sign, digits and point, exponent. The digits go to w as they come.
  const char* p = text.data();
  const char* const end = p + text.size();
  const auto read = [&, wide = text.size() >= 8](const char* from, std::uint64_t& w) {
    return wide ? readDigitsByWord(from, end, w) : readDigits(from, end, w);
  };
  const bool sign = p != end && *p == '-';
  p += p != end && (*p == '-' || *p == '+') ? 1 : 0;
  const char* const mantissa = p;
  std::uint64_t w = 0;
  // Most values are written with one digit before the point ("1.25e-05",
  // "0.0125"): that one is taken as it is, without reading a word.
  if (end - p >= 2 && p[1] == '.' && static_cast<unsigned char>(*p - '0') < 10)
    w = static_cast<unsigned char>(*p++ - '0');
  else
    p = read(p, w);
  const char* const integerEnd = p;
  const char* fractionStart = p;
  if (p != end && *p == '.') p = read(fractionStart = p + 1, w);
  const long long fractionDigits = p - fractionStart;
  const long long count = (integerEnd - mantissa) + fractionDigits;  // leading zeros too
  if (count == 0) return std::nullopt;
  const std::string_view digits(mantissa, static_cast<std::size_t>(p - mantissa));
  long long written = 0;  // the exponent after the digits, if any
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end) return std::nullopt;
    for (; p != end && static_cast<unsigned char>(*p - '0') < 10; ++p)
      if (written < 1'000'000'000) written = written * 10 + (*p - '0');
    if (negative) written = -written;
  }
  if (p != end) return std::nullopt;

  // The value is w * 10^exponent, or a little more when `more`.
  const Significand z = count > 19 ? firstDigits(digits) : Significand{w};
  if (z.w == 0) return Computed{};
  if constexpr (way != Way::Exact) {
    const long long exponent = z.dropped - fractionDigits + written;
    if (exponent >= Pow10Min && exponent <= Pow10Max) {
      if (const auto fast = parseFast(sign, z.w, static_cast<int>(exponent), z.more)) return fast;
    } else if (exponent > Pow10Max) {
      return Computed{SixByteReal{}, ArithmeticError::Overflow};  // at least 10^52
    }
    if constexpr (way == Way::Quick) return std::nullopt;
  }
  return parseInFull(sign, digits, written);
}

}  // namespace

std::optional<Computed> parseDecimal(std::string_view text) noexcept {
  return parseWith<Way::Either>(text);
}

std::optional<Computed> detail::parseQuickly(std::string_view text) noexcept {
  return parseWith<Way::Quick>(text);
}

std::optional<Computed> detail::parseExactly(std::string_view text) noexcept {
  return parseWith<Way::Exact>(text);
}

}  // namespace numeric
