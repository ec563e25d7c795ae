// -r: lines of text back into six-byte records. A line is one record: a
// listing line or CSV row of grfdump (its number, bytes and, if there, the
// value they hold), or a decimal number.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "grfdump/listing.hpp"
#include "grfdump/names.hpp"
#include "grfdump/report.hpp"
#include "numeric/decimal.hpp"
#include "numeric/stored_form.hpp"
#include "utf8/utf8.hpp"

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

// The number of spaces and tabs at the start of `s`. On a listing line they
// are as many as the value is short of its column's width, a number that
// varies from line to line: they are counted eight at a time where the
// bytes of a word are in the order of the text.
std::size_t leadingBlanks(std::string_view s) {
  std::size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t Ones = 0x0101'0101'0101'0101, Low7 = 0x7F7F'7F7F'7F7F'7F7F;
    // The top bit of each byte that is not zero.
    const auto nonZero = [](std::uint64_t x) { return (((x & Low7) + Low7) | x) & ~Low7; };
    while (s.size() - n >= sizeof(std::uint64_t)) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + n, sizeof w);
      const std::uint64_t notBlank = nonZero(w ^ (' ' * Ones)) & nonZero(w ^ ('\t' * Ones));
      if (notBlank != 0) return n + static_cast<std::size_t>(std::countr_zero(notBlank)) / 8;
      n += sizeof w;
    }
  }
  while (n < s.size() && isBlank(s[n])) ++n;
  return n;
}

// What one line stands for.
struct LineRecord {
  enum class Kind {
    Record,    // `record` holds it
    Nothing,   // an empty line, the CSV header or the "==> NAME <==" above a file
    TooLarge,  // a decimal beyond the largest value
    Mismatch,  // bytes and a `value` that does not read back to them
    Unknown,   // none of these
    End,       // Ctrl-Z at its start: the end of the text, as DOS text files have it
  };
  Kind kind;
  numeric::SixByteReal record{};
  std::string_view value{};
};

// The same value: a zero with stray bytes is zero, as 0 reads back.
bool sameValue(const numeric::SixByteReal& a, const numeric::SixByteReal& b) {
  return a == b || (a.isZero() && b.isZero());
}

// The `n` bytes at `a` and at `b` are the same. In line, as a call costs
// more than the compare, and for 8 to 24 bytes in three words, whose places
// depend on n alone, without a branch on where the bytes end.
bool sameText(const char* a, const char* b, std::size_t n) {
  if (n < sizeof(std::uint64_t) || n > 3 * sizeof(std::uint64_t)) {
    bool same = true;
    for (std::size_t i = 0; i < n; ++i) same &= a[i] == b[i];
    return same;
  }
  const auto word = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  const std::size_t middle = n > 2 * sizeof(std::uint64_t) ? sizeof(std::uint64_t) : 0;
  const std::size_t last = n - sizeof(std::uint64_t);
  return ((word(a) ^ word(b)) | (word(a + middle) ^ word(b + middle)) |
          (word(a + last) ^ word(b + last))) == 0;
}

// Bytes and the value column beside them. The value is checked by printing
// the bytes' shortest decimal, which a listing holds, and only when the text
// differs, by reading it.
LineRecord checked(const numeric::SixByteReal& record, std::string_view value) {
  if (value.empty()) return {LineRecord::Kind::Record, record};
  alignas(numeric::ShortestAlignment) char shortest[numeric::ShortestRoom];
  const auto length = static_cast<std::size_t>(numeric::writeShortest(record, shortest) - shortest);
  if (length == value.size() && sameText(shortest, value.data(), length))
    return {LineRecord::Kind::Record, record};
  // More columns than a value, such as a seventh byte, make no record.
  if (value.find_first_of(" \t") != std::string_view::npos) return {LineRecord::Kind::Unknown};
  const auto read = numeric::parseDecimal(value);
  if (read && read->ok() && sameValue(read->value, record))
    return {LineRecord::Kind::Record, record};
  return {LineRecord::Kind::Mismatch, record, value};
}

// A listing line, "1  7A B0 48 57 D6 23  0.00999983333418  [note]", or a CSV
// row, "1,7A B0 48 57 D6 23,0.00999983333418,[note]", the value and note
// columns optional; the note only of a zero with stray bytes. Unknown for
// any other line.
LineRecord bytesLine(std::string_view line) {
  constexpr LineRecord None{LineRecord::Kind::Unknown};
  std::size_t at = 0;
  while (at < line.size() && isDigit(line[at])) ++at;
  if (at == 0 || at == line.size()) return None;
  const bool csv = line[at] == ',';
  if (csv) {
    ++at;
  } else {
    if (!isBlank(line[at])) return None;
    while (at < line.size() && isBlank(line[at])) ++at;
  }
  const auto record = numeric::parseHex(line.substr(at, numeric::HexLength));
  if (!record) return None;
  std::string_view rest = line.substr(at + numeric::HexLength);
  if (rest.empty()) return {LineRecord::Kind::Record, *record};

  // The value, then the note.
  std::string_view value, note;
  if (csv) {
    if (rest[0] != ',') return None;
    rest.remove_prefix(1);
    const std::size_t comma = rest.find(',');
    value = rest.substr(0, comma);
    if (comma != std::string_view::npos) note = rest.substr(comma + 1);
  } else {
    // The line has no blanks at its end: the note is its end, if there.
    if (!isBlank(rest[0])) return None;
    if (rest.back() == StrayNote.back() && rest.ends_with(StrayNote)) {
      note = rest.substr(rest.size() - StrayNote.size());
      rest = trimmed(rest.substr(0, rest.size() - note.size()));
    }
    value = rest.substr(leadingBlanks(rest));
  }
  if (!note.empty() && (note != StrayNote || !numeric::hasStrayBytes(*record))) return None;
  return checked(*record, value);
}

// A line holding just a decimal number.
LineRecord decimalLine(std::string_view line) {
  const auto value = numeric::parseDecimal(line);
  if (!value) return {LineRecord::Kind::Unknown};
  if (!value->ok()) return {LineRecord::Kind::TooLarge};
  return {LineRecord::Kind::Record, value->value};
}

LineRecord recordOfLine(std::string_view line) {
  if (line.starts_with('\x1A')) return {LineRecord::Kind::End};
  line = trimmed(line);
  if (line.empty()) return {LineRecord::Kind::Nothing};
  // The lines that start otherwise than with a digit are few: the header
  // row and the headers above the files.
  if (!isDigit(line[0]) && (line == CsvHeader.substr(0, CsvHeader.size() - 1) ||
                            (line.starts_with("==> ") && line.ends_with(" <=="))))
    return {LineRecord::Kind::Nothing};
  // One object returned, made in place by the callee.
  LineRecord l = bytesLine(line);
  if (l.kind == LineRecord::Kind::Unknown) l = decimalLine(line);
  return l;
}

// Text as it may be shown in a message: cut short, made printable.
std::string quoted(std::string_view text) {
  constexpr std::size_t Longest = 40;
  const bool cut = text.size() > Longest;
  return '\'' + printableName(text.substr(0, Longest)) + (cut ? "...'" : "'");
}

// Text in UTF-16, as Windows editors save "Unicode", to UTF-8 as it comes:
// code units of two bytes in the order of `bigEndian`, a pair of surrogates
// for a character above U+FFFF; what is not a character becomes U+FFFD.
class FromUtf16 {
 public:
  explicit FromUtf16(bool bigEndian) : bigEndian_(bigEndian) {}

  // The UTF-8 of `bytes` after those before; valid until the next call.
  std::string_view convert(std::span<const std::uint8_t> bytes);
  // What is left at the end of the input: half a code unit or a lone
  // surrogate, as U+FFFD.
  std::string_view end();

 private:
  void unit(char32_t u);

  bool bigEndian_;
  std::string text_;
  int half_ = -1;           // the first byte of a code unit cut by a read
  char32_t surrogate_ = 0;  // a high surrogate waiting for the low one
};

std::string_view FromUtf16::convert(std::span<const std::uint8_t> bytes) {
  text_.clear();
  for (const std::uint8_t b : bytes) {
    if (half_ < 0) {
      half_ = b;
      continue;
    }
    const auto first = static_cast<char32_t>(half_), second = char32_t{b};
    unit(bigEndian_ ? first << 8 | second : second << 8 | first);
    half_ = -1;
  }
  return text_;
}

std::string_view FromUtf16::end() {
  text_.clear();
  if (half_ >= 0 || surrogate_ != 0) utf8::append(text_, U'\uFFFD');
  half_ = -1;
  surrogate_ = 0;
  return text_;
}

void FromUtf16::unit(char32_t u) {
  const bool high = u >= 0xD800 && u < 0xDC00, low = u >= 0xDC00 && u < 0xE000;
  if (surrogate_ != 0) {
    const char32_t pending = surrogate_;
    surrogate_ = 0;
    if (low) {
      utf8::append(text_, 0x10000 + ((pending - 0xD800) << 10) + (u - 0xDC00));
      return;
    }
    utf8::append(text_, U'\uFFFD');
  }
  if (high)
    surrogate_ = u;
  else
    utf8::append(text_, low ? U'\uFFFD' : u);
}

class Reverse final : public Report {
 public:
  explicit Reverse(const Context& c) : context_(c) {}

  Taken take(std::span<const std::uint8_t> bytes) override;
  Verdict finish() override;

 private:
  // The lines of UTF-8 text, as it comes.
  Taken lines(std::string_view text);
  // Writes the record of the next line, `text` without its newline. False
  // when it is none, with the message said.
  bool line(std::string_view text);
  bool refuse(const std::string& why);
  Taken tooLong();

  Context context_;
  // Until the input's first two bytes have come, they, or the one that has:
  // a byte-order mark of UTF-16 there says that the text is UTF-16.
  std::string start_;
  bool started_ = false;
  std::optional<FromUtf16> utf16_;
  std::string partial_;  // the start of a line cut by a read
  std::uint64_t lines_ = 0;
  bool ended_ = false;  // a line that begins with Ctrl-Z has come: nothing after it counts
};

Taken Reverse::take(std::span<const std::uint8_t> bytes) {
  if (!started_) {
    const std::size_t more = std::min(2 - start_.size(), bytes.size());
    start_.append(reinterpret_cast<const char*>(bytes.data()), more);
    bytes = bytes.subspan(more);
    if (start_.size() < 2) return Taken::More;
    started_ = true;
    if (start_ == "\xFF\xFE" || start_ == "\xFE\xFF") {
      utf16_.emplace(start_[0] == '\xFE');
    } else if (const Taken t = lines(start_); t != Taken::More) {
      return t;
    }
  }
  if (utf16_) return lines(utf16_->convert(bytes));
  return lines({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

Taken Reverse::lines(std::string_view bytes) {
  const char* text = bytes.data();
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
    if (ended_) return Taken::Settled;
    if (context_.out.failed()) break;
    text = newline + 1;
  }
  return Taken::More;
}

Report::Verdict Reverse::finish() {
  // What is left: the one byte of a one-byte input, the end of UTF-16 text,
  // the last line if it has no newline.
  if (!ended_ && !started_ && lines(start_) == Taken::Refused) return {ExitTrouble, true};
  if (!ended_ && utf16_ && lines(utf16_->end()) == Taken::Refused) return {ExitTrouble, true};
  if (!ended_ && !partial_.empty() && !line(partial_)) return {ExitTrouble, true};
  return {ExitFine};
}

bool Reverse::line(std::string_view text) {
  ++lines_;
  // A byte-order mark of UTF-8 is passed over, as editors write it (one of
  // UTF-16 has been taken already).
  if (lines_ == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const LineRecord l = recordOfLine(text);
  switch (l.kind) {
    case LineRecord::Kind::Record: {
      char* to = context_.out.room(RecordSize);
      numeric::writeBytes(l.record, to);
      context_.out.commit(to + RecordSize);
      return true;
    }
    case LineRecord::Kind::Nothing: return true;
    case LineRecord::Kind::End: ended_ = true; return true;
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
