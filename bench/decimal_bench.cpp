// ns per conversion between six-byte values and decimal text, each beside the
// C++ library's conversion of a double (shortest, and correctly rounded).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numeric/decimal.hpp"

namespace {

using numeric::SixByteReal;

constexpr std::size_t Count = 4096;

// Random values over the whole exponent range, and their text, made before timing.
struct Inputs {
  std::vector<SixByteReal> values;
  std::vector<double> doubles;
  std::vector<std::string> texts, longTexts;
  Inputs() {
    std::mt19937_64 rng(6);
    for (std::size_t i = 0; i < Count; ++i) {
      const auto a = SixByteReal::fromStored((rng() & 0xFFFF'FFFF'FF00) | (1 + rng() % 255));
      values.push_back(a);
      doubles.push_back(numeric::toDouble(a));
      texts.push_back(numeric::shortest(a));
      longTexts.push_back(texts.back() + "00000000000000000000000001");
    }
  }
};
const Inputs inputs;

std::size_t next(std::size_t& i) { return i = (i + 1) % Count; }

void Shortest(benchmark::State& state) {
  std::size_t i = 0;
  char text[numeric::MaxShortestLength];
  for (auto _ : state)
    benchmark::DoNotOptimize(numeric::writeShortest(inputs.values[next(i)], text));
}

void NativeShortest(benchmark::State& state) {
  std::size_t i = 0;
  char text[32];
  for (auto _ : state)
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, inputs.doubles[next(i)]));
}

void Parse(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::parseDecimal(inputs.texts[next(i)]));
}

// 40 digits and more: the exact big-integer path.
void ParseLong(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::parseDecimal(inputs.longTexts[next(i)]));
}

void NativeParse(benchmark::State& state) {
  std::size_t i = 0;
  double d = 0;
  for (auto _ : state) {
    const std::string& s = inputs.texts[next(i)];
    benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), d));
  }
}

BENCHMARK(Shortest);
BENCHMARK(NativeShortest);
BENCHMARK(Parse);
BENCHMARK(ParseLong);
BENCHMARK(NativeParse);

}  // namespace

BENCHMARK_MAIN();
