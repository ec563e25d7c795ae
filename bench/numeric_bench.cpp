// ns per operation of the number type, each beside its native equivalent.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "numeric/six_byte_real.hpp"

namespace {

using numeric::SixByteReal;

constexpr SixByteReal Hundred{{0x87, 0x00, 0x00, 0x00, 0x00, 0x48}};
constexpr std::size_t Samples = 1260;

// The inputs of the sample step, made before timing; the loops cycle
// through them so that the work depends on its input as in the run.
struct Inputs {
  std::array<SixByteReal, Samples> indices, arguments;
  std::array<double, Samples> nativeIndices, nativeArguments, smallDoubles;
  Inputs() {
    for (std::size_t i = 0; i < Samples; ++i) {
      const auto k = static_cast<std::int32_t>(i + 1);
      indices[i] = numeric::fromInteger(k);
      arguments[i] = numeric::divide(indices[i], Hundred).value;
      nativeIndices[i] = k;
      nativeArguments[i] = k / 100.0;
      smallDoubles[i] = k * 0.001;
    }
  }
};
const Inputs inputs;

std::size_t next(std::size_t& i) { return i = i + 1 == Samples ? 0 : i + 1; }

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

void Sine(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(numeric::sine(inputs.arguments[next(i)]));
}
void NativeSine(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(numeric::fromDouble(std::sin(inputs.nativeArguments[next(i)])));
}

// fromInteger, divide, sine, toBytes: one record of the sample file.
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

}  // namespace

BENCHMARK(Divide);
BENCHMARK(NativeDivide);
BENCHMARK(FromDouble);
BENCHMARK(NativeFromDouble);
BENCHMARK(Sine);
BENCHMARK(NativeSine);
BENCHMARK(SampleStep);
BENCHMARK(NativeSampleStep);
BENCHMARK_MAIN();
