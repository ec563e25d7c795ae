// The check: record k against sample k, the correctly rounded sine of the
// six-byte value nearest k / 100, as sampler writes it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "grfdump/modes.hpp"
#include "grfdump/names.hpp"
#include "grfdump/report.hpp"
#include "numeric/stored_form.hpp"
#include "sampler/samples.hpp"

namespace grfdump {

namespace {

// Compares each incoming record with the sample of the same number and sums up the result in one
// message. The add method keeps only running counts and extremes, so records need not be held, and
// show turns them into text and an exit status once the input is over. Reading may stop one record
// past the samples, since a longer file is already known to differ.
constexpr auto Samples = static_cast<std::uint64_t>(sampler::SampleCount);

class Check final : public RecordReport {
 public:
  using RecordReport::RecordReport;

 private:
  void add(Records records, std::uint64_t first) override;
  // Up to one past the samples: a record there settles the answer.
  std::uint64_t wanted() const override { return Samples + 1 - records_; }
  int show() override;

  // The file is exactly what the program writes.
  bool exact() const { return records_ == Samples && equal_ == records_; }

  struct Difference {
    std::uint64_t record;
    std::int64_t units;
  };
  std::uint64_t records_ = 0;      // seen; one past the samples at most
  std::uint64_t equal_ = 0;        // byte for byte the sample
  // At most NamedRecords entries, so a file that is wrong throughout does not make this grow.
  std::vector<Difference> first_;  // the first few that differ
  // Units and value have separate maxima: one unit is worth more at a larger exponent, so the two
  // may lie at different records.
  Difference largestUnits_{0, 0};  // record 0: none
  double largestValue_ = 0;
  std::uint64_t largestValueAt_ = 0;
};

void Check::add(Records records, std::uint64_t first) {
  for (const auto& record : records) {
    records_ = first++;
    // The extra record is counted but not compared: records_ stays at Samples + 1, and no sample
    // beyond the last is asked for.
    if (records_ > Samples) return;
    const numeric::SixByteReal expected =
        sampler::sample(static_cast<std::int16_t>(records_)).value;
    if (record == expected) {
      ++equal_;
      continue;
    }
    const Difference d{records_, numeric::ulpDistance(record, expected)};
    if (first_.size() < NamedRecords) first_.push_back(d);
    // Record 0 stands for none yet, so the first difference is always taken; after that only a
    // strictly larger one replaces it, and a tie keeps the earlier record.
    if (largestUnits_.record == 0 || std::llabs(d.units) > std::llabs(largestUnits_.units))
      largestUnits_ = d;
    const double value = numeric::toDouble(record) - numeric::toDouble(expected);
    if (largestValueAt_ == 0 || std::fabs(value) > std::fabs(largestValue_)) {
      largestValue_ = value;
      largestValueAt_ = records_;
    }
  }
}

int Check::show() {
  const std::string to = context().name + ": ";
  // With Samples + 1 records seen, only Samples were compared; without this limit the extra one
  // would be counted as differing below.
  const std::uint64_t compared = std::min(records_, Samples);
  const auto signedUnits = [](std::int64_t units) {
    std::string text(units > 0 ? "+" : "-");
    return text += count(static_cast<std::uint64_t>(std::llabs(units)), "unit");
  };
  std::string s = to + std::to_string(equal_) + " of " + count(compared, "record") +
                  (equal_ == 1 ? " is" : " are") + " the correctly rounded sine of " +
                  (equal_ == 1 ? "its" : "their") + " argument\n";
  // A count past the samples is told as "more than", as the file's true length is not known.
  if (records_ != Samples)
    s += to + "holds " +
         (records_ > Samples ? "more than " + std::to_string(Samples) : std::to_string(records_)) +
         (records_ == 1 ? " record" : " records") + ", the program writes " +
         std::to_string(Samples) + '\n';
  const std::uint64_t differ = compared - equal_;
  if (differ != 0) {
    s += to + count(differ, "record") + (differ == 1 ? " differs: " : " differ: ");
    for (std::size_t i = 0; i < first_.size(); ++i) {
      if (i != 0) s += ", ";
      s += std::to_string(first_[i].record) + " (" + signedUnits(first_[i].units) + ')';
    }
    // The dots show that more records differ than first_ had room to name.
    if (differ > first_.size()) s += ", ...";
    s += '\n';
  }
  s += to + "largest difference: ";
  if (largestUnits_.record == 0) {
    s += "none\n";
  } else {
    char value[32];
    std::snprintf(value, sizeof value, "%+.3g", largestValue_);
    s += signedUnits(largestUnits_.units) + " in the last place at record " +
         std::to_string(largestUnits_.record) + ", " + value + " in value at record " +
         std::to_string(largestValueAt_) + '\n';
  }
  context().out.write(s);
  // A file cut short differs even when every record it holds is equal.
  return exact() ? ExitFine : ExitDiffers;
}

}  // namespace

std::unique_ptr<Report> makeCheck(const Context& c) { return std::make_unique<Check>(c); }

}  // namespace grfdump
