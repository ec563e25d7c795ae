// ns per operation of the number type, each beside its native equivalent,
// and the verdict on the goals: the sine and the sample step within 1.5 times
// their native equivalents.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/report.hpp"
#include "numeric/six_byte_real.hpp"

namespace {

using numeric::SixByteReal;

constexpr SixByteReal Hundred = numeric::fromBytes({0x87, 0x00, 0x00, 0x00, 0x00, 0x48});
constexpr std::size_t Samples = 1260;
constexpr std::size_t RandomCount = 4096;

// The inputs of the sample step, made before timing; the loops cycle
// through them so that the work depends on its input as in the run.
struct Inputs {
  std::array<SixByteReal, Samples> indices, arguments;
  std::array<double, Samples> nativeIndices, smallDoubles;
  std::array<SixByteReal, RandomCount> randomArguments;  // uniform in [0, 10^6), fixed seed
  Inputs() {
    for (std::size_t i = 0; i < Samples; ++i) {
      const auto k = static_cast<std::int32_t>(i + 1);
      indices[i] = numeric::fromInteger(k);
      arguments[i] = numeric::divide(indices[i], Hundred).value;
      nativeIndices[i] = k;
      smallDoubles[i] = k * 0.001;
    }
    std::mt19937_64 rng(1000000);
    for (auto& x : randomArguments)
      x = numeric::fromDouble(std::ldexp(static_cast<double>(rng() >> 11), -53) * 1e6).value;
  }
};
const Inputs inputs;

std::size_t next(std::size_t& i, std::size_t count = Samples) {
  return i = i + 1 == count ? 0 : i + 1;
}

void Divide(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::divide(inputs.indices[next(i)], Hundred));
}
void NativeDivide(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(numeric::fromDouble(inputs.nativeIndices[next(i)] / 100.0));
}

void FromDouble(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::fromDouble(inputs.smallDoubles[next(i)]));
}
void NativeFromDouble(benchmark::State& state) {  // a double rounded to single precision
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(static_cast<float>(inputs.smallDoubles[next(i)]));
}

// The sine of the sample arguments, and of random arguments below 10^6;
// natively, the double sine of the same values rounded to six bytes.
void Sine(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::sine(inputs.arguments[next(i)]));
}
void NativeSine(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        numeric::fromDouble(std::sin(numeric::toDouble(inputs.arguments[next(i)]))));
}
void SineBelowAMillion(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(numeric::sine(inputs.randomArguments[next(i, RandomCount)]));
}
void NativeSineBelowAMillion(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(numeric::fromDouble(
        std::sin(numeric::toDouble(inputs.randomArguments[next(i, RandomCount)]))));
}

// fromInteger, divide, sine, bytes: one record of the sample file.
void SampleStep(benchmark::State& state) {
  std::int32_t k = 0;
  for (auto _ : state) {
    k = k == 1260 ? 1 : k + 1;
    const SixByteReal x = numeric::divide(numeric::fromInteger(k), Hundred).value;
    benchmark::DoNotOptimize(numeric::toBytes(numeric::sine(x)));
  }
}
void NativeSampleStep(benchmark::State& state) {
  std::int32_t k = 0;
  for (auto _ : state) {
    k = k == 1260 ? 1 : k + 1;
    benchmark::DoNotOptimize(numeric::toBytes(numeric::fromDouble(std::sin(k / 100.0)).value));
  }
}

// Every benchmark, with what it times. "Native" is the same work in double
// arithmetic, rounded to six bytes where the program's result would be.
constexpr bench::Case Cases[] = {
    {"Divide", Divide, "divide(k, 100), k = 1 ... 1260: the sample step's division"},
    {"NativeDivide", NativeDivide, "fromDouble(k / 100.0)"},
    {"FromDouble", FromDouble, "fromDouble of k / 1000: a double cut to six bytes"},
    {"NativeFromDouble", NativeFromDouble, "the same double cut to a float"},
    {"Sine", Sine, "sine of the 1260 sample arguments k/100"},
    {"NativeSine", NativeSine, "fromDouble(std::sin(toDouble(x))) of the same arguments"},
    {"SineBelowAMillion", SineBelowAMillion, "sine of random arguments in [0, 10^6)"},
    {"NativeSineBelowAMillion", NativeSineBelowAMillion, "fromDouble(std::sin) of the same"},
    {"SampleStep", SampleStep, "fromInteger, divide, sine, bytes: one record of the file"},
    {"NativeSampleStep", NativeSampleStep, "fromDouble(std::sin(k / 100.0)): the same record"},
};

// Each goal: our time over the native one's, at most `most`.
struct Goal {
  const char* name;
  const char* ours;
  const char* native;
  double most;
};
constexpr Goal Goals[] = {
    {"sine / native sine, sample arguments", "Sine", "NativeSine", 1.5},
    {"sine / native sine, arguments below 10^6", "SineBelowAMillion", "NativeSineBelowAMillion",
     1.5},
    {"sample step / native sample step", "SampleStep", "NativeSampleStep", 1.5},
};

}  // namespace

int main(int argc, char** argv) {
  const auto nanoseconds =
      bench::runCases(argc, argv, "Time and CPU: ns per call, lower is better.", Cases);
  if (!nanoseconds) return 1;
  for (const Goal& goal : Goals) {
    const auto ours = nanoseconds->find(goal.ours);
    const auto native = nanoseconds->find(goal.native);
    if (ours == nanoseconds->end() || native == nanoseconds->end()) continue;
    bench::printVerdict(goal.name, ours->second / native->second, goal.most, 1);
  }
  return 0;
}
