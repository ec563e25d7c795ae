// The listing and CSV modes: a line for each record, sent as the records come.
#include "grfdump/listing.hpp"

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

}  // namespace grfdump
