// Digests of the number type's results over many arguments, for comparing
// the builds of other architectures with this machine's:
//
//   numeric_digest sine|divide|decimal|read COUNT
//
// prints "KIND COUNT DIGEST": a 64-bit FNV-1a digest of every result in turn,
// its bytes taken one by one in their stored order (with the error number
// of a failed division, and the digits, exponent, sign and text of a
// shortest decimal and the value read back from that text). The arguments
// come from a generator of its own, the same on every host: half of them
// with any bytes at all (every exponent, zeros with stray bytes too), half
// of them in the sample arguments' range, 0.0078 to 16. The sines begin with
// the 1260 sample arguments themselves. `read` reads long decimal texts
// instead. A shortest decimal that does not read back to its value ends the
// program with status 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numeric/decimal.hpp"
#include "numeric/six_byte_real.hpp"

namespace {

using numeric::SixByteReal;

class Digest {
 public:
  void add(std::uint8_t byte) {
    state_ ^= byte;
    state_ *= 0x0000'0100'0000'01B3;
  }
  void add(std::uint64_t word, int bytes) {
    for (int i = 0; i < bytes; ++i) add(static_cast<std::uint8_t>(word >> (8 * i)));
  }
  void add(const SixByteReal& a) {
    for (const std::uint8_t byte : numeric::toBytes(a)) add(byte);
  }
  void add(const numeric::Computed& c) {
    add(c.value);
    add(static_cast<std::uint64_t>(c.error), 2);
  }
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = 0xCBF2'9CE4'8422'2325;
};

// SplitMix64: fully defined by its arithmetic, unlike the standard
// library's distributions.
class Generator {
 public:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E37'79B9'7F4A'7C15);
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EB;
    return z ^ (z >> 31);
  }
  // A value of any bytes for even i, one in the sample range for odd i.
  SixByteReal value(std::uint64_t i) {
    const std::uint64_t bits = next();
    if (i % 2 == 0) return SixByteReal::fromStored(bits);
    const std::uint64_t exponent = 0x7A + (bits & 0xFF) % 11;  // 2^-7 .. 2^4
    return SixByteReal::fromStored((bits & ~std::uint64_t{0xFF}) | exponent);
  }

 private:
  std::uint64_t state_ = 0x5A3D'1E7C'0B96'F24D;
};

bool sines(std::uint64_t count, Digest& digest) {
  Generator g;
  const SixByteReal hundred = numeric::fromInteger(100);
  for (std::uint64_t i = 0; i < count; ++i) {
    const SixByteReal x =
        i < 1260
            ? numeric::divide(numeric::fromInteger(static_cast<std::int32_t>(i + 1)), hundred).value
            : g.value(i);
    digest.add(numeric::sine(x));
  }
  return true;
}

bool divisions(std::uint64_t count, Digest& digest) {
  Generator g;
  for (std::uint64_t i = 0; i < count; ++i) {
    const SixByteReal a = g.value(i), b = g.value(i / 2);
    digest.add(numeric::divide(a, b));
  }
  return true;
}

bool decimals(std::uint64_t count, Digest& digest) {
  Generator g;
  bool allReadBack = true;
  for (std::uint64_t i = 0; i < count; ++i) {
    const SixByteReal a = g.value(i);
    const numeric::Decimal d = numeric::shortestDecimal(a);
    digest.add(d.digits, 8);
    digest.add(static_cast<std::uint64_t>(static_cast<std::int64_t>(d.exponent)), 4);
    digest.add(std::uint8_t{d.negative});
    const std::string text = numeric::shortest(a);
    for (const char c : text) digest.add(static_cast<std::uint8_t>(c));
    const auto back = numeric::parseDecimal(text);
    if (!back) {
      digest.add(std::uint8_t{0xFF});
      allReadBack = false;
      continue;
    }
    digest.add(*back);
    const SixByteReal expected = a.isZero() ? SixByteReal{} : a;
    if (!back->ok() || back->value != expected) {
      std::fprintf(stderr, "numeric_digest: %s does not read back\n", text.c_str());
      allReadBack = false;
    }
  }
  return allReadBack;
}

// Decimal texts of up to 60 digits with exponents up to 60 either way,
// most of them read in big integers, and the values read from them.
bool readings(std::uint64_t count, Digest& digest) {
  Generator g;
  std::string text;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t bits = g.next();
    const auto digits = static_cast<int>(bits % 60) + 1;
    const auto exponent = static_cast<int>((bits >> 8) % 121) - 60;
    text.clear();
    if ((bits >> 16 & 1) != 0) text += '-';
    for (int d = 0; d < digits; ++d) {
      if (d % 16 == 0) bits = g.next();
      text += static_cast<char>('0' + bits % 10);
      bits /= 10;
      if (d == 0) text += '.';
    }
    text += 'e' + std::to_string(exponent);
    const auto value = numeric::parseDecimal(text);
    if (!value) {
      std::fprintf(stderr, "numeric_digest: %s is not read\n", text.c_str());
      return false;
    }
    digest.add(*value);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long count = argc == 3 ? std::strtoull(argv[2], &end, 10) : 0;
  if (argc != 3 || *end != '\0' || count == 0) {
    std::fprintf(stderr, "usage: numeric_digest sine|divide|decimal|read COUNT\n");
    return 2;
  }
  Digest digest;
  bool ok = false;
  if (std::strcmp(argv[1], "sine") == 0)
    ok = sines(count, digest);
  else if (std::strcmp(argv[1], "divide") == 0)
    ok = divisions(count, digest);
  else if (std::strcmp(argv[1], "decimal") == 0)
    ok = decimals(count, digest);
  else if (std::strcmp(argv[1], "read") == 0)
    ok = readings(count, digest);
  else {
    std::fprintf(stderr, "numeric_digest: no such kind: %s\n", argv[1]);
    return 2;
  }
  std::printf("%s %llu %016llx\n", argv[1], count, static_cast<unsigned long long>(digest.value()));
  return ok ? 0 : 1;
}
