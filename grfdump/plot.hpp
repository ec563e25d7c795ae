// What the plots share: the records gathered into a bounded number of
// buckets, and an axis with round ticks through the range of the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grfdump/report.hpp"

namespace grfdump {

// The lowest and the highest value of some consecutive records, and where
// they are (numbered from 1).
struct Span {
  double low, high;
  std::uint64_t lowAt, highAt;
  void merge(const Span& b);
};

// The records in bounded memory whatever their number: up to Capacity
// buckets of consecutive records; when they run out, neighbours are merged
// two into one and each bucket takes twice as many records from then on.
class Buckets {
 public:
  static constexpr std::size_t Capacity = 4096;

  void add(Records records, std::uint64_t first);
  std::uint64_t count() const { return count_; }
  std::uint64_t width() const { return width_; }  // records per bucket
  const std::vector<Span>& spans() const { return spans_; }
  // Of every record; only when there are some.
  Span range() const { return range_; }

 private:
  void halve();

  std::vector<Span> spans_;
  std::uint64_t width_ = 1;
  std::uint64_t count_ = 0;
  Span range_{0, 0, 0, 0};
};

// A value axis from `low` to `high`, both multiples of `step`, which is 1, 2
// or 5 times a power of ten.
struct Axis {
  double low, high, step;

  // The axis through the values from `least` to `most`, cut into about
  // `parts` steps (no fewer): for the sine's -1 to 1, steps of 1 with three
  // parts, of 0.5 with eight. Equal values get an axis around them (-1 to 1
  // around zero), with them in the middle.
  static Axis through(double least, double most, double parts);

  // The ticks from low to high.
  std::vector<double> ticks() const;
  // A tick as its label: as few digits as tell the ticks apart.
  std::string label(double tick) const;
};

// The x values of the samples: record k stands at k / 100.
double argumentOf(std::uint64_t record);

// A step of 1, 2 or 5 times a power of ten, at least `rough` (positive).
double roundStep(double rough);

}  // namespace grfdump
