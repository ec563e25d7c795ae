// What grfdump shows of a sample file: a listing, CSV, a check against the
// samples the program writes, and plots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "grfdump/sample_table.hpp"

namespace grfdump {

// "7A B0 48 57 D6 23": the stored bytes, byte 0 first.
std::string hexBytes(const numeric::SixByteReal& a);

// An exponent byte of 0 makes a record zero; other bytes beside it are stray.
bool hasStrayBytes(const numeric::SixByteReal& a);

// One line per record: number, bytes, value with 12 significant digits, and
// a note for a zero with stray bytes.
void writeListing(std::ostream& out, const SampleTable& table);

// The same as CSV, with a header row.
void writeCsv(std::ostream& out, const SampleTable& table);

struct CheckResult {
  std::size_t records = 0;         // in the file
  std::size_t compared = 0;        // records that have a sample to compare with
  std::size_t equal = 0;           // byte for byte the sample
  std::int64_t largestSteps = 0;   // record minus sample, in steps between neighbouring values
  std::size_t largestStepsAt = 0;  // record number, 0 if none
  double largestDifference = 0;    // record minus sample, in value
  std::size_t largestDifferenceAt = 0;

  // The file is exactly what the program writes.
  bool exact() const;
};

// Compares record k with sample k: the correctly rounded sine of the
// six-byte value nearest k / 100.
CheckResult check(const SampleTable& table);
void writeCheck(std::ostream& out, const std::string& name, const CheckResult& result);

// The samples as dots in `columns` columns of text: braille characters when
// `unicode`, else asterisks.
void writePlot(std::ostream& out, const SampleTable& table, int columns, bool unicode);

// The samples as an SVG image with axes and labels, titled `title`.
void writeSvg(std::ostream& out, const SampleTable& table, const std::string& title);

}  // namespace grfdump
