/*
 * Cuts input chunks of any size into records and hands them in runs to the mode's add(), counting
 * zeros with stray bytes on the way. take() carries an incomplete record over to its next call,
 * and hand() stops the reading once wanted() falls to zero. finish() then shows the result and
 * reports faults, while abandon() reports only the stray bytes.
 */
#include <algorithm>
#include <cstring>

#include "grfdump/names.hpp"
#include "grfdump/report.hpp"
#include "numeric/stored_form.hpp"

namespace grfdump {

void StrayZeros::add(Records records, std::uint64_t firstNumber) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!numeric::hasStrayBytes(records[i])) continue;
    // Later numbers only raise count_, so memory stays bounded.
    if (first_.size() < NamedRecords) first_.push_back(firstNumber + i);
    ++count_;
  }
}

std::string StrayZeros::describe() const {
  std::string s = grfdump::count(count_, "record") + (count_ == 1 ? " has" : " have") +
                  " exponent byte 0 but other bytes set, read as zero: ";
  for (std::size_t i = 0; i < first_.size(); ++i) {
    if (i != 0) s += ", ";
    s += std::to_string(first_[i]);
  }
  if (count_ > first_.size()) s += ", ...";
  return s;
}

Taken RecordReport::take(std::span<const std::uint8_t> bytes) {
  std::size_t count = 0;
  // A record whose start came with the bytes before.
  if (partSize_ != 0) {
    // With 4 bytes held and 1 arriving, rest is 1 and the record still waits for its sixth byte.
    const std::size_t rest = std::min(RecordSize - partSize_, bytes.size());
    std::memcpy(part_.data() + partSize_, bytes.data(), rest);
    partSize_ += rest;
    bytes = bytes.subspan(rest);
    if (partSize_ < RecordSize) return Taken::More;
    records_[count++] = numeric::fromBytes(part_);
    partSize_ = 0;
  }
  for (; bytes.size() >= RecordSize; bytes = bytes.subspan(RecordSize)) {
    numeric::SixByteReal::Bytes b;
    std::memcpy(b.data(), bytes.data(), RecordSize);
    records_[count++] = numeric::fromBytes(b);
    // A full buffer must be handed over before the next record is stored.
    if (count == records_.size()) {
      if (hand(count) == Taken::Settled) return Taken::Settled;
      count = 0;
    }
  }
  // Fewer than RecordSize bytes are left here, so they fit in part_.
  std::memcpy(part_.data(), bytes.data(), bytes.size());
  partSize_ = bytes.size();
  return hand(count);
}

Taken RecordReport::hand(std::size_t count) {
  if (count == 0) return Taken::More;
  // With 8192 records waiting and 10 wanted, only the first 10 count, for stray bytes too.
  const Records run =
      std::span(records_).first(static_cast<std::size_t>(std::min<std::uint64_t>(count, wanted())));
  stray_.add(run, taken_ + 1);
  add(run, taken_ + 1);
  taken_ += run.size();
  // Asked again because add() may have changed the answer.
  if (wanted() != 0) return Taken::More;
  settled_ = true;
  return Taken::Settled;
}

Report::Verdict RecordReport::finish() {
  const int status = show();
  // Once output has failed, its error is the one message.
  if (!context_.out.flush()) return {ExitTrouble};

  // Whatever was shown, a file that is not whole records is bad input.
  const std::string to = context_.name + ": ";
  if (stray_.count() != 0) context_.messages.say(to + stray_.describe());
  // A settled report stopped reading early, so leftover bytes say nothing about the file's end.
  if (settled_) return {status};
  if (partSize_ != 0) {
    context_.messages.say(to + grfdump::count(partSize_, "byte") +
                          " after the last whole record (a record is " +
                          std::to_string(RecordSize) + " bytes)");
    return {ExitTrouble};
  }
  if (taken_ == 0) {
    context_.messages.say(to + "empty file");
    return {ExitTrouble};
  }
  return {status};
}

void RecordReport::abandon() {
  if (stray_.count() != 0) context_.messages.say(context_.name + ": " + stray_.describe());
}

}  // namespace grfdump
