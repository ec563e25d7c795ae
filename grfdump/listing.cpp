// The listing and CSV modes: a line for each record, sent as the records
// come; and the reader of those lines, and of decimals, for -r.
#include "grfdump/listing.hpp"

#include <bit>
#include <cstring>
#include <memory>

#include "grfdump/modes.hpp"
#include "numeric/stored_form.hpp"

namespace grfdump {

namespace {

// The decimal digits of n at `out`, at least `width` characters with spaces
// before them; returns the end.
char* writeNumber(char* out, std::uint64_t n, std::size_t width) {
  char digits[20];
  std::size_t length = 0;
  do {
    digits[sizeof digits - 1 - length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (std::size_t i = length; i < width; ++i) *out++ = ' ';
  std::memcpy(out, digits + sizeof digits - length, length);
  return out + length;
}

char* writeText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

char* writeListingLine(char* out, std::uint64_t number, const numeric::SixByteReal& a) noexcept {
  constexpr std::size_t NumberWidth = 6, Gap = 2;
  out = writeNumber(out, number, NumberWidth);
  *out++ = ' ';
  *out++ = ' ';
  out = numeric::writeHex(a, out);
  // Blanks, then the value at the right of its column. The copies are of
  // fixed size, to be done in a few moves: what they write past the value is
  // written over by what follows it.
  alignas(numeric::ShortestAlignment) char value[numeric::ShortestRoom];
  const auto length = static_cast<std::size_t>(numeric::writeShortest(a, value) - value);
  std::memset(out, ' ', Gap + ValueWidth);
  out += Gap + ValueWidth;
  std::memcpy(out - length, value, numeric::MaxShortestLength);
  if (numeric::hasStrayBytes(a)) {
    *out++ = ' ';
    *out++ = ' ';
    out = writeText(out, StrayNote);
  }
  *out++ = '\n';
  return out;
}

char* writeCsvLine(char* out, std::uint64_t number, const numeric::SixByteReal& a) noexcept {
  out = writeNumber(out, number, 0);
  *out++ = ',';
  out = numeric::writeHex(a, out);
  *out++ = ',';
  out = numeric::writeShortest(a, out);
  *out++ = ',';
  if (numeric::hasStrayBytes(a)) out = writeText(out, StrayNote);
  *out++ = '\n';
  return out;
}

namespace {

using LineWriter = char* (*)(char*, std::uint64_t, const numeric::SixByteReal&) noexcept;

// A line for each record under a header row, if any (written first, before
// anything is read).
template <LineWriter WriteLine>
class Lines final : public RecordReport {
 public:
  Lines(const Context& c, std::string_view header) : RecordReport(c) { c.out.write(header); }

 private:
  void add(Records records, std::uint64_t first) override {
    Output& out = context().out;
    for (const auto& r : records) out.commit(WriteLine(out.room(MaxLineLength), first++, r));
    out.flush();  // shown as it comes, from a slow pipe too
  }
};

}  // namespace

std::unique_ptr<Report> makeListing(const Context& c) {
  return std::make_unique<Lines<writeListingLine>>(c, "");
}

std::unique_ptr<Report> makeCsv(const Context& c) {
  return std::make_unique<Lines<writeCsvLine>>(c, CsvHeader);
}

// ============================================================================
// Reading the lines back
// ============================================================================

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

}  // namespace

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  // One CR, that of a CR LF line end, may stand among the blanks after the
  // value; a second is part of the line.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  return line;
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

}  // namespace grfdump
