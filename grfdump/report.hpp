// What a mode of grfdump makes of one input: an object fed the input's bytes
// as they come, then told that it has ended. The modes that read records
// share RecordReport, which cuts the bytes into records and says what was
// wrong with a file that is not whole records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "grfdump/output.hpp"
#include "numeric/six_byte_real.hpp"

namespace grfdump {

// As cmp: 0 equal or fine, 1 differs, 2 trouble.
inline constexpr int ExitFine = 0;
inline constexpr int ExitDiffers = 1;
inline constexpr int ExitTrouble = 2;

inline constexpr std::size_t RecordSize = numeric::SixByteReal::StoredSize;
using Records = std::span<const numeric::SixByteReal>;

// What a report writes to, and the input's name as messages show it.
struct Context {
  std::string name;
  Output& out;
  Messages& messages;
};

// What a report wants after taking some bytes.
enum class Taken {
  More,     // the next bytes, or the end of the input
  Settled,  // no more: what it shows is known (finish() comes next)
  Refused,  // the input holds what it cannot take; it said why, and the run ends
};

class Report {
 public:
  virtual ~Report() = default;

  // The next bytes of the input, as soon as they have come.
  virtual Taken take(std::span<const std::uint8_t> bytes) = 0;

  // The input has ended, or take() settled it: shows what the mode shows at
  // the end and says what was wrong. Returns the input's exit status, and
  // whether the run ends (as after Refused).
  struct Verdict {
    int status;
    bool endsRun = false;
  };
  virtual Verdict finish() = 0;

  // A read error ends the input (the caller says which): says what it found
  // wrong before it. Nothing else is shown of an input not read to its end.
  virtual void abandon() {}
};

// How many records of a kind a report names (zeros with stray bytes, records
// that differ from the samples); the rest it only counts.
inline constexpr std::size_t NamedRecords = 5;

// Counts the zeros with stray bytes and keeps the numbers of the first
// NamedRecords.
class StrayZeros {
 public:
  void add(Records records, std::uint64_t firstNumber);
  std::uint64_t count() const { return count_; }
  // "2 records have exponent byte 0 but other bytes set, read as zero: 1, 7".
  std::string describe() const;

 private:
  std::uint64_t count_ = 0;
  std::vector<std::uint64_t> first_;
};

// A report on the records of a file: record k is bytes 6(k - 1) to 6k - 1.
// The records go to add() in runs as they come; finish() adds what was wrong
// with the file: zeros with stray bytes, bytes after the last whole record,
// no record at all.
class RecordReport : public Report {
 public:
  static constexpr std::size_t RunRecords = 8192;

  explicit RecordReport(const Context& c) : context_(c) {}

  Taken take(std::span<const std::uint8_t> bytes) final;
  Verdict finish() final;
  void abandon() final;

 protected:
  // Records `first`, `first + 1`, ... (numbered from 1), at most as many as
  // wanted() said.
  virtual void add(Records records, std::uint64_t first) = 0;

  // How many more records it takes before what it shows is known; reading
  // stops there, and the records after them count for nothing.
  virtual std::uint64_t wanted() const { return std::numeric_limits<std::uint64_t>::max(); }

  // What it shows at the end of the records. Returns ExitFine or ExitDiffers.
  virtual int show() { return ExitFine; }

  const Context& context() const { return context_; }

 private:
  // Hands over `records_` up to `count`, as far as they are wanted.
  Taken hand(std::size_t count);

  Context context_;
  std::array<std::uint8_t, RecordSize> part_{};  // the start of a record cut by a read
  std::size_t partSize_ = 0;
  std::array<numeric::SixByteReal, RunRecords> records_;
  std::uint64_t taken_ = 0;  // records handed to add()
  StrayZeros stray_;
  bool settled_ = false;
};

}  // namespace grfdump
