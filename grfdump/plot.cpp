/*
 * Condenses a stream of record values into a bounded list of spans and works out a round-numbered
 * axis. Buckets::add fills the spans and calls halve() when they run out, while range_ follows the
 * extremes of the whole input. Axis::through takes its step from roundStep(), and ticks() and
 * label() work from the bounds and step it returned.
 */
#include "grfdump/plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sampler/samples.hpp"

namespace grfdump {

void Span::merge(const Span& b) {
  if (b.low < low) low = b.low, lowAt = b.lowAt;
  if (b.high > high) high = b.high, highAt = b.highAt;
}

void Buckets::add(Records records, std::uint64_t first) {
  for (const auto& r : records) {
    const double v = numeric::toDouble(r);
    const Span s{v, v, first, first};
    ++first;
    if (count_ == 0) range_ = s;
    range_.merge(s);
    if (count_ % width_ == 0) {
      // A full list here means that count_ is Capacity times width_, a whole number of doubled
      // buckets, so the new span rightly starts one.
      if (spans_.size() == Capacity) halve();
      spans_.push_back(s);
    } else {
      spans_.back().merge(s);
    }
    ++count_;
  }
}

void Buckets::halve() {
  for (std::size_t i = 0; i < Capacity / 2; ++i) {
    spans_[i] = spans_[2 * i];
    spans_[i].merge(spans_[2 * i + 1]);
  }
  spans_.resize(Capacity / 2);
  width_ *= 2;
}

// For 0.25 the power is 0.1; 0.1 and 0.2 are too small, so the step is 0.5. For 0.7 it is 1.
double roundStep(double rough) {
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= rough) return m * power;
  return 10 * power;
}

Axis Axis::through(double least, double most, double parts) {
  if (least == most) {
    const double around = least == 0 ? 1 : std::fabs(least) / 2;
    least -= around;
    most += around;
  }
  const double step = roundStep((most - least) / parts);
  // Multiples of the step, so that a tick at zero is exactly zero.
  return {std::floor(least / step) * step, std::ceil(most / step) * step, step};
}

std::vector<double> Axis::ticks() const {
  std::vector<double> t;
  const double first = std::round(low / step);
  const auto n = static_cast<int>(std::lround((high - low) / step));
  for (int i = 0; i <= n; ++i) t.push_back((first + i) * step);
  return t;
}

std::string Axis::label(double tick) const {
  // The digits from the largest tick's first down to the step's.
  const double largest = std::max(std::fabs(low), std::fabs(high));
  // With a largest tick of 1 and a step of 0.5 this gives 0 - (-1) + 1 = 2 digits.
  const int digits =
      static_cast<int>(std::floor(std::log10(largest)) - std::floor(std::log10(step))) + 1;
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", std::clamp(digits, 1, 17), tick);
  return text;
}

double argumentOf(std::uint64_t record) {
  return static_cast<double>(record) / numeric::toDouble(sampler::SampleDivisor);
}

}  // namespace grfdump
