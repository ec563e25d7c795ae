// ns per conversion between six-byte values and decimal text, each beside the
// C++ library's conversion of a double (shortest, and correctly rounded), and
// the verdict on the goals: the shortest decimal in 20 ns, and the parse of
// a value as grfdump lists it in 40 ns. Each is the least of several runs,
// in CPU time: the machine may be busy with other work, which only ever adds
// to a run's time.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/report.hpp"
#include "numeric/decimal.hpp"

namespace {

using numeric::SixByteReal;

constexpr std::size_t Count = 4096;

// A decimal exactly halfway between two neighbouring values: (2c + 1) / 2^s
// for a significand c of 40 bits and s in 1..6, written out in full (at most
// 19 digits, a power of ten from a whole number).
std::string tieText(std::uint64_t c, int s) {
  const std::uint64_t n = 2 * c + 1;
  std::uint64_t fraction = n & ((std::uint64_t{1} << s) - 1);
  for (int i = 0; i < s; ++i) fraction *= 5;  // fraction / 2^s = fraction * 5^s / 10^s
  std::string digits = std::to_string(fraction);
  return std::to_string(n >> s) + "." +
         std::string(static_cast<std::size_t>(s) - digits.size(), '0') + digits;
}

// Random values over the whole exponent range and their text, made before
// timing; the same text with 26 more digits; ties, which only the exact way
// settles.
struct Inputs {
  std::vector<SixByteReal> values;
  std::vector<double> doubles;
  std::vector<std::string> texts, longTexts, ties;
  Inputs() {
    std::mt19937_64 rng(6);
    for (std::size_t i = 0; i < Count; ++i) {
      const auto a = SixByteReal::fromStored((rng() & 0xFFFF'FFFF'FF00) | (1 + rng() % 255));
      values.push_back(a);
      doubles.push_back(numeric::toDouble(a));
      texts.push_back(numeric::shortest(a));
      longTexts.push_back(texts.back() + "00000000000000000000000001");
      ties.push_back(
          tieText((rng() >> 24) | std::uint64_t{1} << 39, 1 + static_cast<int>(rng() % 6)));
    }
  }
};
const Inputs inputs;

std::size_t next(std::size_t& i) { return i = (i + 1) % Count; }

void Shortest(benchmark::State& state) {
  std::size_t i = 0;
  alignas(numeric::ShortestAlignment) char text[numeric::ShortestRoom];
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

void ParseLong(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::parseDecimal(inputs.longTexts[next(i)]));
}

void ParseTie(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::parseDecimal(inputs.ties[next(i)]));
}

void NativeParse(benchmark::State& state) {
  std::size_t i = 0;
  double d = 0;
  for (auto _ : state) {
    const std::string& s = inputs.texts[next(i)];
    benchmark::DoNotOptimize(std::from_chars(s.data(), s.data() + s.size(), d));
  }
}

constexpr bench::Case Cases[] = {
    {"Shortest", Shortest, "writeShortest of random values of every exponent"},
    {"NativeShortest", NativeShortest, "std::to_chars of the same values as doubles"},
    {"Parse", Parse, "parseDecimal of their shortest text, as grfdump lists them"},
    {"ParseLong", ParseLong, "the same text with 26 more digits, the last one 1"},
    {"ParseTie", ParseTie, "ties between neighbours, up to 19 digits: the exact way"},
    {"NativeParse", NativeParse, "std::from_chars of the shortest text to a double"},
};

// Each goal: the median ns per value of a benchmark, at most `most`.
struct Goal {
  const char* name;
  const char* benchmark;
  double most;
};
constexpr Goal Goals[] = {
    {"shortest decimal, ns per value", "Shortest", 20},
    {"parsing a listed value, ns per value", "Parse", 40},
};

constexpr int Repetitions = 9;

}  // namespace

int main(int argc, char** argv) {
  const std::string heading =
      "Time and CPU: ns per value, lower is better; mean, median, spread and least of " +
      std::to_string(Repetitions) + " runs, the goals judged on the least.";
  const auto nanoseconds = bench::runCases(argc, argv, heading.c_str(), Cases, Repetitions);
  if (!nanoseconds) return 1;
  for (const Goal& goal : Goals) {
    const auto found = nanoseconds->find(goal.benchmark);
    if (found == nanoseconds->end()) continue;
    bench::printVerdict(goal.name, found->second, goal.most, 0);
  }
  return 0;
}
