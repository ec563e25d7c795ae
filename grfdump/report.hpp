// What grfdump shows of a sample file: a listing, CSV, a check against the
// samples the program writes, and plots, each fed the records as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grfdump/output.hpp"
#include "numeric/six_byte_real.hpp"

namespace grfdump {

using Records = std::span<const numeric::SixByteReal>;

// "1 record", "2 records": `n` and the noun, plural unless n is 1.
std::string count(std::uint64_t n, std::string_view noun);

// A file name as it may be shown on a terminal: characters of valid UTF-8
// other than controls as they are, every other byte as \xNN.
std::string printableName(std::string_view name);

// Text with &, <, >, " and ' escaped for XML.
std::string xmlEscaped(std::string_view text);

// ============================================================================
// Listing and CSV
// ============================================================================

// The longest line either writes.
inline constexpr std::size_t MaxLineLength = 96;

// "     1  7A B0 48 57 D6 23     0.00999983333418\n": record number, stored
// bytes, the shortest decimal that reads back to the record, and a note for a
// zero with stray bytes. Returns the end of the line.
char* writeListingLine(char* out, std::uint64_t number, const numeric::SixByteReal& a) noexcept;

inline constexpr std::string_view CsvHeader = "record,bytes,value,note\n";
char* writeCsvLine(char* out, std::uint64_t number, const numeric::SixByteReal& a) noexcept;

// ============================================================================
// Zeros with stray bytes
// ============================================================================

// Counts the zeros with stray bytes and keeps the numbers of the first few.
class StrayZeros {
 public:
  static constexpr std::size_t Named = 5;

  void add(Records records, std::uint64_t firstNumber);
  std::uint64_t count() const { return count_; }
  // "2 records have exponent byte 0 but other bytes set, read as zero: 1, 7".
  std::string describe() const;

 private:
  std::uint64_t count_ = 0;
  std::vector<std::uint64_t> first_;
};

// ============================================================================
// Check
// ============================================================================

// Compares record k with sample k, the correctly rounded sine of the
// six-byte value nearest k / 100, as the records come.
class Checker {
 public:
  static constexpr std::size_t Named = 5;

  void add(Records records);
  // The answer is known: a record past the last sample has come.
  bool settled() const { return records_ > samples(); }

  // The file is exactly what the program writes.
  bool exact() const { return records_ == samples() && equal_ == records_; }

  // The lines of the report, each starting with `name`.
  std::string report(std::string_view name) const;

 private:
  static std::uint64_t samples();

  struct Difference {
    std::uint64_t record;
    std::int64_t units;
  };
  std::uint64_t records_ = 0;      // seen; one past the samples at most
  std::uint64_t equal_ = 0;        // byte for byte the sample
  std::vector<Difference> first_;  // the first few that differ
  Difference largestUnits_{0, 0};  // record 0: none
  double largestValue_ = 0;
  std::uint64_t largestValueAt_ = 0;
};

// ============================================================================
// Plots
// ============================================================================

// The records reduced to what a plot can show, in bounded memory whatever
// their number: up to Buckets buckets of consecutive records, each bucket
// what Bucket::merge keeps of them; when they run out, neighbours are merged
// two into one and each bucket takes twice as many records from then on.
template <typename Bucket>
class Reduced {
 public:
  static constexpr std::size_t Buckets = 4096;

  template <typename Make>
  void add(Records records, Make make) {
    for (const auto& r : records) {
      const Bucket b = make(r, count_);
      if (count_ % width_ == 0) {
        if (buckets_.size() == Buckets) halve();
        buckets_.push_back(b);
      } else {
        buckets_.back().merge(b);
      }
      ++count_;
    }
  }
  std::uint64_t count() const { return count_; }
  std::uint64_t width() const { return width_; }  // records per bucket
  const std::vector<Bucket>& buckets() const { return buckets_; }

 private:
  void halve() {
    for (std::size_t i = 0; i < Buckets / 2; ++i) {
      buckets_[i] = buckets_[2 * i];
      buckets_[i].merge(buckets_[2 * i + 1]);
    }
    buckets_.resize(Buckets / 2);
    width_ *= 2;
  }

  std::vector<Bucket> buckets_;
  std::uint64_t width_ = 1;
  std::uint64_t count_ = 0;
};

// The samples as dots in text: braille characters when `unicode`, else
// asterisks, `columns` wide (clamped to 13 .. MaxColumns).
class TextPlot {
 public:
  static constexpr int MaxColumns = 1000;

  explicit TextPlot(bool unicode) : unicode_(unicode) {}
  void add(Records records);
  void write(Output& out, int columns) const;

 private:
  struct Rows {
    std::uint64_t dots;  // bit y: some record of the bucket falls on dot row y
    void merge(const Rows& b) { dots |= b.dots; }
  };
  bool unicode_;
  Reduced<Rows> reduced_;
};

// The samples as an SVG image with axes, ticks for their range and labels.
class SvgPlot {
 public:
  void add(Records records);
  void write(Output& out, std::string_view title) const;

 private:
  struct Span {
    double low, high;  // clamped to [-1, 1]
    std::uint64_t lowAt, highAt;
    void merge(const Span& b);
  };
  Reduced<Span> reduced_;
};

}  // namespace grfdump
