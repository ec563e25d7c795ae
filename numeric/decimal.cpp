#include "numeric/decimal.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "numeric/round_pack.hpp"

namespace numeric {

using namespace detail;

namespace {

template <typename T, std::size_t Count>
constexpr std::array<T, Count> powers(unsigned base) {
  std::array<T, Count> p{};
  T v = 1;
  for (auto& x : p) {
    x = v;
    v *= base;
  }
  return p;
}

inline constexpr auto Pow5 = powers<Uint128, 55>(5);          // 5^54 < 2^126
inline constexpr auto Pow10 = powers<std::uint64_t, 20>(10);  // 10^19 < 2^64
inline constexpr auto Pow10Wide = powers<Uint128, 39>(10);    // 10^38 < 2^128

// floor(e * log10(2)) for |e| < 1650.
constexpr int floorLog10Pow2(int e) { return (e * 78913) >> 18; }

constexpr int bitLength(Uint128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? 128 - std::countl_zero(high)
                   : 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// ============================================================================
// Shortest decimal
// ============================================================================

// floor(x * 2^e2 / 10^k) for the k = floor(log10 2^e2) of e2, x < 2^44, and
// whether it is exact. 2^e2 / 10^k lies in [1, 10): the result is below 2^48.
struct Scaled {
  std::uint64_t floor;
  bool exact;
};

Scaled scale(std::uint64_t x, int e2, int k) {
  if (e2 >= 0) {
    // x * 2^(e2 - k) / 5^k: e2 <= 85 and k <= 25, so the dividend is below
    // 2^104 and the divisor below 2^59.
    const Uint128 n = Uint128{x} << (e2 - k);
    const auto d = static_cast<std::uint64_t>(Pow5[static_cast<std::size_t>(k)]);
    return {static_cast<std::uint64_t>(n / d), n % d == 0};
  }
  // x * 5^-k / 2^(k - e2): -k <= 51, so 5^-k is below 2^119 and the product,
  // below 2^163, is held in three words.
  const Uint128 p = Pow5[static_cast<std::size_t>(-k)];
  const Uint128 low = Uint128{x} * static_cast<std::uint64_t>(p);
  const Uint128 high = Uint128{x} * static_cast<std::uint64_t>(p >> 64);
  const Uint128 middle = (low >> 64) + static_cast<std::uint64_t>(high);
  const auto w0 = static_cast<std::uint64_t>(low), w1 = static_cast<std::uint64_t>(middle);
  const Uint128 top = ((high >> 64) + (middle >> 64)) << 64 | w1;  // words 2 and 1
  const int s = k - e2;                                            // 0 .. 118
  if (s == 0) return {static_cast<std::uint64_t>(top << 64 | w0), true};
  if (s < 64) {
    const std::uint64_t mask = (std::uint64_t{1} << s) - 1;
    return {static_cast<std::uint64_t>(top << (64 - s) | (w0 >> s)), (w0 & mask) == 0};
  }
  const std::uint64_t mask = (std::uint64_t{1} << (s - 64)) - 1;
  return {static_cast<std::uint64_t>(top >> (s - 64)), w0 == 0 && (w1 & mask) == 0};
}

}  // namespace

Decimal shortestDecimal(const SixByteReal& a) noexcept {
  if (a.isZero()) return {0, 0, false};
  const Unpacked u = unpack(a);

  // In units of a quarter of the last place: the value is 4m, and the
  // decimals that read back to it lie in [4m - 2, 4m + 2): the lower midpoint
  // rounds away from zero to m, the upper one to the next value. Below a
  // power of two the next smaller value is half as far: 4m - 1.
  const int e2 = u.exp - ExpBias - FracBits - 2;
  const int k = floorLog10Pow2(e2);
  const std::uint64_t m = u.sig;
  const Scaled low = scale(m == ImpliedBit ? 4 * m - 1 : 4 * m - 2, e2, k);
  const Scaled high = scale(4 * m + 2, e2, k);
  const Scaled twice = scale(8 * m, e2, k);  // twice the value, for its rounding

  // The integers d with d * 10^k in the range, at least 3 of them; then the
  // same in units of 10^(k + t) for as long as one is left.
  std::uint64_t lo = low.floor + (low.exact ? 0 : 1);
  std::uint64_t hi = high.floor - (high.exact ? 1 : 0);
  int t = 0;
  while ((lo + 9) / 10 <= hi / 10) {
    lo = (lo + 9) / 10;
    hi /= 10;
    ++t;
  }

  // The nearest of them to the value, half away from zero.
  const std::uint64_t unit = Pow10[static_cast<std::size_t>(t)];
  std::uint64_t digits = (twice.floor + unit) / (2 * unit);
  if (digits < lo) digits = lo;
  if (digits > hi) digits = hi;
  return {digits, k + t, u.sign};
}

char* writeShortest(const SixByteReal& a, char* out) noexcept {
  const Decimal d = shortestDecimal(a);
  if (d.digits == 0) {
    *out++ = '0';
    return out;
  }
  if (d.negative) *out++ = '-';

  char text[20];
  int length = 0;
  for (std::uint64_t v = d.digits; v != 0; v /= 10)
    text[19 - length++] = static_cast<char>('0' + v % 10);
  const char* digits = text + 20 - length;
  const int leading = d.exponent + length - 1;  // the decimal exponent of the first digit

  if (leading > -5 && leading < 15) {
    if (leading < 0) {
      *out++ = '0';
      *out++ = '.';
      for (int i = -1; i > leading; --i) *out++ = '0';
      for (int i = 0; i < length; ++i) *out++ = digits[i];
    } else {
      for (int i = 0; i < length; ++i) {
        if (i == leading + 1) *out++ = '.';
        *out++ = digits[i];
      }
      for (int i = length; i <= leading; ++i) *out++ = '0';
    }
    return out;
  }
  *out++ = digits[0];
  if (length > 1) {
    *out++ = '.';
    for (int i = 1; i < length; ++i) *out++ = digits[i];
  }
  *out++ = 'e';
  *out++ = leading < 0 ? '-' : '+';
  const int magnitude = leading < 0 ? -leading : leading;
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

std::string shortest(const SixByteReal& a) {
  char text[MaxShortestLength];
  return {text, writeShortest(a, text)};
}

// ============================================================================
// Parsing
// ============================================================================

namespace {

// A non-negative integer of up to 96 words of 32 bits, least significant
// first: enough for 768 digits shifted by 200 bits, or 10^806.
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

  void multiply(std::uint64_t factor) {
    Uint128 carry = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      carry += Uint128{words_[i]} * factor;
      words_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    for (; carry != 0; carry >>= 32) words_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // floor(*this / 2^bits), which must be below 2^128.
  Uint128 shiftedDown(int bits) const {
    const auto first = static_cast<std::size_t>(bits / 32);
    const int rest = bits % 32;
    Uint128 z = 0;
    for (std::size_t i = size_; i-- > first;) z = z << 32 | words_[i];
    z >>= rest;
    if (rest != 0 && first + 5 <= size_) z |= Uint128{words_[first + 4]} << (128 - rest);
    return z;
  }

  void shiftRightOne() {
    for (std::size_t i = 0; i < size_; ++i) {
      words_[i] >>= 1;
      if (i + 1 < size_) words_[i] |= words_[i + 1] << 31;
    }
    trim();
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

  std::array<std::uint32_t, 100> words_{};
  std::size_t size_ = 0;
};

// Significant digits kept. The midpoints between neighbouring values, and the
// values themselves, have fewer than 140 significant digits, so a decimal cut
// after this many lies on the same side of each of them as the whole one.
constexpr std::size_t KeptDigits = 768;

// (-1)^sign * floor(v * 2^s) rounded and packed, v * 2^s having 41 or more
// bits: ties away from zero look at no bit below the first one cut.
Computed pack(bool sign, Uint128 floor, int s) {
  const int excess = bitLength(floor) - 64;
  if (excess > 0) {
    floor >>= excess;
    s -= excess;
  }
  return normRoundPack(sign, ExpBias + RoundTop - s, static_cast<std::uint64_t>(floor));
}

}  // namespace

std::optional<Computed> parseDecimal(std::string_view text) noexcept {
  // Sign, digits and point, exponent.
  std::size_t at = 0;
  const bool sign = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  std::array<char, KeptDigits> kept;
  std::size_t keptCount = 0, digitCount = 0;
  long long point = 0;  // the decimal exponent of the place after the leading kept digit
  bool seenPoint = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    ++digitCount;
    if (keptCount == 0 && c == '0') {
      if (seenPoint) --point;
      continue;
    }
    if (!seenPoint) ++point;
    if (keptCount < KeptDigits) kept[keptCount++] = c;
  }
  if (digitCount == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (at == text.size()) return std::nullopt;
    long long exponent = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[at] - '0');
    point += negative ? -exponent : exponent;
  }
  if (at != text.size()) return std::nullopt;

  // value = 0.kept * 10^point, in [10^(point - 1), 10^point).
  while (keptCount > 0 && kept[keptCount - 1] == '0') --keptCount;
  if (keptCount == 0) return Computed{};
  if (point - 1 >= 39) return Computed{SixByteReal{}, ArithmeticError::Overflow};  // above 1.7e38
  if (point <= -39) return Computed{};  // below 10^-39, which rounds to zero
  const int exponent =
      static_cast<int>(point) - static_cast<int>(keptCount);  // value = D * 10^exponent

  // Up to 19 digits, a small exponent and below 10^38: in 128 bits.
  if (keptCount <= 19 && exponent >= -27 && point <= 38) {
    std::uint64_t d = 0;
    for (std::size_t i = 0; i < keptCount; ++i) d = d * 10 + static_cast<unsigned>(kept[i] - '0');
    if (exponent >= 0)
      return pack(sign, Uint128{d} * Pow10Wide[static_cast<std::size_t>(exponent)], 0);
    // d / 10^n = (d * 2^shift / 5^n) * 2^-(shift + n), the quotient at least 2^63.
    const int n = -exponent;
    const int shift = 127 - bitLength(d);
    const auto divisor = static_cast<std::uint64_t>(Pow5[static_cast<std::size_t>(n)]);
    return pack(sign, (Uint128{d} << shift) / divisor, shift + n);
  }

  // Otherwise exactly, in big integers: floor(D * 10^exponent * 2^s), the
  // quotient of two of them, 43 or 44 bits long.
  Big numerator, denominator(1);
  for (std::size_t i = 0; i < keptCount; i += 9) {
    std::uint32_t chunk = 0, scale = 1;
    for (std::size_t j = i; j < keptCount && j < i + 9; ++j) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(kept[j] - '0');
      scale *= 10;
    }
    numerator.multiplyAdd(scale, chunk);
  }
  if (exponent >= 0)
    numerator.multiplyByPow10(exponent);
  else
    denominator.multiplyByPow10(-exponent);
  const int s = 43 - (numerator.bitLength() - denominator.bitLength());  // quotient in (2^42, 2^44)
  if (s > 0)
    numerator.shiftLeft(s);
  else
    denominator.shiftLeft(-s);

  // The top bits of both give the quotient or a little less: with the
  // denominator's top 64 bits t (t >= 2^63) and the numerator's bits from
  // the same place n, n / (t + 1) falls short of the quotient by less than
  // 2^44 / 2^63 + 1. The remainder then settles it.
  const int cut = std::max(denominator.bitLength() - 64, 0);
  const Uint128 top = numerator.shiftedDown(cut);
  const auto divisor = static_cast<std::uint64_t>(denominator.shiftedDown(cut));
  auto quotient =
      static_cast<std::uint64_t>(cut == 0 ? top / divisor : top / (Uint128{divisor} + 1));
  Big product = denominator;
  product.multiply(quotient);
  numerator.subtract(product);
  while (numerator >= denominator) {
    numerator.subtract(denominator);
    ++quotient;
  }
  return pack(sign, quotient, s);
}

}  // namespace numeric
