// -r: lines of text back into six-byte records. A line is one record: a
// listing line or CSV row of grfdump (its number, bytes and, if there, the
// value they hold), or a decimal number.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "grfdump/listing.hpp"
#include "grfdump/names.hpp"
#include "grfdump/report.hpp"
#include "numeric/decimal.hpp"
#include "numeric/stored_form.hpp"

namespace grfdump {

namespace {

// Lines longer than this are no line of a listing, nor a decimal anyone
// writes; the limit keeps memory bounded. As the manual says: 1 MiB.
constexpr std::size_t MaxLine = std::size_t{1} << 20;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What one line stands for.
struct LineRecord {
  enum class Kind {
    Record,    // `record` holds it
    Nothing,   // an empty line, the CSV header or the "==> NAME <==" above a file
    TooLarge,  // a decimal beyond the largest value
    Mismatch,  // bytes and a `value` that does not read back to them
    Unknown,   // none of these
  };
  Kind kind;
  numeric::SixByteReal record{};
  std::string_view value{};
};

// The same value: a zero with stray bytes is zero, as 0 reads back.
bool sameValue(const numeric::SixByteReal& a, const numeric::SixByteReal& b) {
  return a == b || (a.isZero() && b.isZero());
}

// Bytes and the value column beside them. The value is checked by printing
// the bytes' shortest decimal, which a listing holds, and only when the text
// differs, by reading it.
LineRecord checked(const numeric::SixByteReal& record, std::string_view value) {
  if (value.empty()) return {LineRecord::Kind::Record, record};
  char shortest[numeric::MaxShortestLength];
  const char* end = numeric::writeShortest(record, shortest);
  if (std::string_view(shortest, static_cast<std::size_t>(end - shortest)) == value)
    return {LineRecord::Kind::Record, record};
  const auto read = numeric::parseDecimal(value);
  if (read && read->ok() && sameValue(read->value, record))
    return {LineRecord::Kind::Record, record};
  return {LineRecord::Kind::Mismatch, record, value};
}

// A listing line, "1  7A B0 48 57 D6 23  0.00999983333418  [note]", or a CSV
// row, "1,7A B0 48 57 D6 23,0.00999983333418,[note]", the value and note
// columns optional; the note only of a zero with stray bytes.
std::optional<LineRecord> bytesLine(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && isDigit(line[at])) ++at;
  if (at == 0 || at == line.size()) return std::nullopt;
  const bool csv = line[at] == ',';
  if (csv) {
    ++at;
  } else {
    if (!isBlank(line[at])) return std::nullopt;
    while (at < line.size() && isBlank(line[at])) ++at;
  }
  const auto record = numeric::parseHex(line.substr(at, numeric::HexLength));
  if (!record) return std::nullopt;
  std::string_view rest = line.substr(at + numeric::HexLength);
  if (rest.empty()) return LineRecord{LineRecord::Kind::Record, *record};

  // The value, then the note.
  std::string_view value, note;
  if (csv) {
    if (rest[0] != ',') return std::nullopt;
    rest.remove_prefix(1);
    const std::size_t comma = rest.find(',');
    value = rest.substr(0, comma);
    if (comma != std::string_view::npos) note = rest.substr(comma + 1);
  } else {
    if (!isBlank(rest[0])) return std::nullopt;
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    std::size_t blank = 0;
    while (blank < rest.size() && !isBlank(rest[blank])) ++blank;
    value = rest.substr(0, blank);
    note = rest.substr(blank);
    while (!note.empty() && isBlank(note.front())) note.remove_prefix(1);
  }
  if (!note.empty() && (note != StrayNote || !numeric::hasStrayBytes(*record))) return std::nullopt;
  return checked(*record, value);
}

LineRecord recordOfLine(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line == CsvHeader.substr(0, CsvHeader.size() - 1) ||
      (line.starts_with("==> ") && line.ends_with(" <==")))
    return {LineRecord::Kind::Nothing};
  if (const auto l = bytesLine(line)) return *l;
  if (const auto value = numeric::parseDecimal(line)) {
    if (!value->ok()) return {LineRecord::Kind::TooLarge};
    return {LineRecord::Kind::Record, value->value};
  }
  return {LineRecord::Kind::Unknown};
}

// Text as it may be shown in a message: cut short, made printable.
std::string quoted(std::string_view text) {
  constexpr std::size_t Longest = 40;
  const bool cut = text.size() > Longest;
  return '\'' + printableName(text.substr(0, Longest)) + (cut ? "...'" : "'");
}

class Reverse final : public Report {
 public:
  explicit Reverse(const Context& c) : context_(c) {}

  Taken take(std::span<const std::uint8_t> bytes) override;
  Verdict finish() override;

 private:
  // Writes the record of the next line, `text` without its newline. False
  // when it is none, with the message said.
  bool line(std::string_view text);
  bool refuse(const std::string& why);
  Taken tooLong();

  Context context_;
  std::string partial_;  // the start of a line cut by a read
  std::uint64_t lines_ = 0;
};

Taken Reverse::take(std::span<const std::uint8_t> bytes) {
  const auto* text = reinterpret_cast<const char*>(bytes.data());
  const char* const end = text + bytes.size();
  while (text != end) {
    const auto* newline =
        static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
    const char* stop = newline != nullptr ? newline : end;
    // With the start of the line that came with the bytes before, if any.
    if (partial_.size() + static_cast<std::size_t>(stop - text) > MaxLine) return tooLong();
    if (newline == nullptr) {
      partial_.append(text, end);
      break;
    }
    std::string_view whole(text, static_cast<std::size_t>(newline - text));
    if (!partial_.empty()) whole = partial_.append(whole);
    if (!line(whole)) return Taken::Refused;
    partial_.clear();
    if (context_.out.failed()) break;
    text = newline + 1;
  }
  return Taken::More;
}

Report::Verdict Reverse::finish() {
  // The last line may have no newline.
  if (!partial_.empty() && !line(partial_)) return {ExitTrouble, true};
  return {ExitFine};
}

bool Reverse::line(std::string_view text) {
  ++lines_;
  if (lines_ == 1) {
    // A byte-order mark: UTF-8's is passed over, as editors write it; text
    // in UTF-16 holds every character in two bytes, which this does not read.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
      return refuse(
          "UTF-16 text, which -r does not read: convert it to UTF-8 first "
          "(iconv -f UTF-16 -t UTF-8)");
  }
  const LineRecord l = recordOfLine(text);
  switch (l.kind) {
    case LineRecord::Kind::Record: {
      char* to = context_.out.room(RecordSize);
      const auto b = l.record.bytes();
      std::memcpy(to, b.data(), RecordSize);
      context_.out.commit(to + RecordSize);
      return true;
    }
    case LineRecord::Kind::Nothing: return true;
    case LineRecord::Kind::TooLarge:
      return refuse(quoted(trimmed(text)) + " is beyond the largest value");
    case LineRecord::Kind::Mismatch:
      return refuse("bytes " + numeric::hex(l.record) + " are " + numeric::shortest(l.record) +
                    ", not " + quoted(l.value));
    case LineRecord::Kind::Unknown: break;
  }
  return refuse(quoted(trimmed(text)) + " is no record, listing line or decimal number");
}

// Says why, and how many records have reached the output: those before the
// line that went out (none when the output has failed from the start).
bool Reverse::refuse(const std::string& why) {
  context_.out.flush();
  context_.messages.say(context_.name + ':' + std::to_string(lines_) + ": " + why);
  context_.messages.say(count(context_.out.sent() / RecordSize, "record") + " written before it");
  return false;
}

Taken Reverse::tooLong() {
  ++lines_;
  refuse("line longer than " + count(MaxLine, "byte"));
  return Taken::Refused;
}

}  // namespace

std::unique_ptr<Report> makeReverse(const Context& c) { return std::make_unique<Reverse>(c); }

}  // namespace grfdump
