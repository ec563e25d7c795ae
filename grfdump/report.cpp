/*
 * Turns records into what the user sees: listing and CSV lines, a comparison with the computed
 * sine samples, a plot in characters and a plot in SVG. The line writers fill a buffer of the
 * caller and return the new end, so calls chain. The checker and the plots instead gather state
 * through add() as records arrive, and report() or write() turns it into text afterwards. The
 * plots keep their records in reduced_, whose buckets stand for runs of consecutive records, so
 * the drawing loops go over buckets and not over records.
 */
#include "grfdump/report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "numeric/decimal.hpp"
#include "numeric/stored_form.hpp"
#include "sampler/samples.hpp"
#include "utf8/utf8.hpp"

namespace grfdump {

namespace {

std::string number(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

constexpr std::string_view StrayNote = "zero with stray bytes";

// The decimal digits of n at `out`, at least `width` characters with spaces
// before them; returns the end.
char* writeNumber(char* out, std::uint64_t n, int width) {
  // The largest 64-bit number, 18446744073709551615, has exactly 20 digits.
  char digits[20];
  int length = 0;
  // The digits come lowest first and fill the array from its end. The test comes last so that 0
  // still gives one digit.
  do {
    digits[sizeof digits - 1 - static_cast<std::size_t>(length++)] =
        static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (int i = length; i < width; ++i) *out++ = ' ';
  std::memcpy(out, digits + sizeof digits - static_cast<std::size_t>(length),
              static_cast<std::size_t>(length));
  return out + length;
}

char* writeText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The x values of the samples: record k stands at k / 100.
double argumentOf(std::uint64_t record) {
  return static_cast<double>(record) / numeric::toDouble(sampler::SampleDivisor);
}

// Not a control, nor an invisible character that changes how the text
// around it is shown (direction marks and overrides, separators), nor one
// that XML cannot hold.
bool isPrintable(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return false;
  if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
      (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF)
    return false;
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

std::string count(std::uint64_t n, std::string_view noun) {
  std::string s = std::to_string(n) + ' ' + std::string(noun);
  if (n != 1) s += 's';
  return s;
}

// Decodes one character at a time. A byte that does not decode is escaped alone and decoding
// resumes at the next byte, so one bad byte does not spoil the valid text after it. A valid but
// unprintable character is escaped whole: U+0085 becomes \xC2\x85.
std::string printableName(std::string_view name) {
  std::string s;
  while (!name.empty()) {
    const utf8::Decoded d = utf8::decode(name);
    const bool whole = d.status == utf8::Decoded::Status::Whole;
    if (whole && isPrintable(d.character)) {
      s.append(name.substr(0, d.length));
      name.remove_prefix(d.length);
      continue;
    }
    const std::size_t length = whole ? d.length : 1;
    for (std::size_t i = 0; i < length; ++i) {
      // Backslash, x, two hexadecimal digits and the terminating null.
      char escaped[5];
      // Without the cast a byte from 0x80 up could be negative as a char and print as FFFFFF85,
      // cut off by the small array.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(name[i]));
      s += escaped;
    }
    name.remove_prefix(length);
  }
  return s;
}

std::string xmlEscaped(std::string_view text) {
  std::string s;
  // Going byte by byte is right for UTF-8 too: the five characters are ASCII, and the bytes of
  // longer characters are all 0x80 or above.
  for (const char c : text) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&apos;"; break;
      default: s += c;
    }
  }
  return s;
}

// ============================================================================
// Listing and CSV
// ============================================================================

char* writeListingLine(char* out, std::uint64_t number, const numeric::SixByteReal& a) noexcept {
  constexpr int NumberWidth = 6, ValueWidth = 19;
  out = writeNumber(out, number, NumberWidth);
  *out++ = ' ';
  *out++ = ' ';
  out = numeric::writeHex(a, out);
  char value[numeric::MaxShortestLength];
  const auto length = static_cast<int>(numeric::writeShortest(a, value) - value);
  // Pads to the value column plus a gap of two: a value of 16 characters gets 19 + 2 - 16 = 5
  // spaces. The min keeps the gap even for a value wider than the column.
  for (int i = std::min(length, ValueWidth); i < ValueWidth + 2; ++i) *out++ = ' ';
  out = writeText(out, {value, static_cast<std::size_t>(length)});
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
  // The comma before the note is written even without one, so that rows have the same four fields.
  if (numeric::hasStrayBytes(a)) out = writeText(out, StrayNote);
  *out++ = '\n';
  return out;
}

// ============================================================================
// Zeros with stray bytes
// ============================================================================

void StrayZeros::add(Records records, std::uint64_t firstNumber) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!numeric::hasStrayBytes(records[i])) continue;
    // The numbers kept are limited to Named, so memory stays bounded however many such records
    // come; count_ goes on counting, and describe() shows the rest as "...".
    if (first_.size() < Named) first_.push_back(firstNumber + i);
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

// ============================================================================
// Check
// ============================================================================

std::uint64_t Checker::samples() { return static_cast<std::uint64_t>(sampler::SampleCount); }

// Compares records with the samples in order, record 1 with sample 1. records_ carries the
// position from call to call, so the batches have to come in file order and without gaps.
void Checker::add(Records records) {
  for (const auto& record : records) {
    if (settled()) return;
    ++records_;
    // The first record past the last sample is counted but not compared. That is enough for
    // report() to see that the file is too long, which is why it says "more than" and gives no
    // exact number.
    if (records_ > samples()) return;
    // records_ is between 1 and samples() here, so the narrowing keeps its value as long as
    // SampleCount fits in 16 signed bits.
    const numeric::SixByteReal expected =
        sampler::sample(static_cast<std::int16_t>(records_)).value;
    if (record == expected) {
      ++equal_;
      continue;
    }
    const Difference d{records_, numeric::ulpDistance(record, expected)};
    if (first_.size() < Named) first_.push_back(d);
    // Records are numbered from 1, so record 0 means that no difference has been noted yet. The
    // strict comparison keeps the earliest of equally large ones.
    if (largestUnits_.record == 0 || std::llabs(d.units) > std::llabs(largestUnits_.units))
      largestUnits_ = d;
    // The largest difference in value is tracked apart from the one in units, because a unit in
    // the last place grows with the exponent: many units near zero can be less in value than one
    // unit near 1.
    const double value = numeric::toDouble(record) - numeric::toDouble(expected);
    if (largestValueAt_ == 0 || std::fabs(value) > std::fabs(largestValue_)) {
      largestValue_ = value;
      largestValueAt_ = records_;
    }
  }
}

std::string Checker::report(std::string_view name) const {
  const std::string to = std::string(name) + ": ";
  // Records past the last sample were not compared, so they count neither as equal nor as
  // differing.
  const std::uint64_t compared = std::min(records_, samples());
  const auto signedUnits = [](std::int64_t units) {
    std::string text(units > 0 ? "+" : "-");
    return text += count(static_cast<std::uint64_t>(std::llabs(units)), "unit");
  };
  std::string s = to + std::to_string(equal_) + " of " + count(compared, "record") +
                  (equal_ == 1 ? " is" : " are") + " the correctly rounded sine of " +
                  (equal_ == 1 ? "its" : "their") + " argument\n";
  if (records_ != samples())
    s += to + "holds " +
         (records_ > samples() ? "more than " + std::to_string(samples())
                               : std::to_string(records_)) +
         (records_ == 1 ? " record" : " records") + ", the program writes " +
         std::to_string(samples()) + '\n';
  // A compared record either raised equal_ or was a difference, so the rest are the differing
  // ones, including those that first_ had no room for.
  const std::uint64_t differ = compared - equal_;
  if (differ != 0) {
    s += to + count(differ, "record") + (differ == 1 ? " differs: " : " differ: ");
    for (std::size_t i = 0; i < first_.size(); ++i) {
      if (i != 0) s += ", ";
      s += std::to_string(first_[i].record) + " (" + signedUnits(first_[i].units) + ')';
    }
    if (differ > first_.size()) s += ", ...";
    s += '\n';
  }
  s += to + "largest difference: ";
  if (largestUnits_.record == 0) return s + "none\n";
  return s + signedUnits(largestUnits_.units) + " in the last place at record " +
         std::to_string(largestUnits_.record) + ", " + number(largestValue_, "%+.3g") +
         " in value at record " + std::to_string(largestValueAt_) + '\n';
}

// ============================================================================
// Plots
// ============================================================================

namespace {

// With braille cells this makes 4 * 16 = 64 dot rows, exactly the bits of the 64-bit mask that
// add() and write() use. More rows would shift past its end.
constexpr int PlotRows = 16;
constexpr int Gutter = 3;  // " 1 ", " 0 ", "-1 " beside the plot

}  // namespace

void TextPlot::add(Records records) {
  const int dotsDown = unicode_ ? 4 * PlotRows : PlotRows;
  reduced_.add(records, [&](const numeric::SixByteReal& r, std::uint64_t) {
    // Values outside -1 to 1 are drawn on the edge; unclamped they would give a row outside the
    // mask.
    const double v = std::clamp(numeric::toDouble(r), -1.0, 1.0);
    // Row 0 is the top. With 64 dot rows, 1 goes to row 0, -1 to row 63, and 0 to 31.5, rounded to
    // 32, which is the first dot row of text row 8, the one labelled 0.
    const auto y = static_cast<int>(std::lround((1 - v) / 2 * (dotsDown - 1)));
    return Rows{std::uint64_t{1} << y};
  });
}

void TextPlot::write(Output& out, int columns) const {
  const std::uint64_t n = reduced_.count();
  if (n == 0) return;
  // The gutter is taken off after the clamp, so at least 10 cells remain: 5 columns count as 13
  // and leave 10.
  const int width = std::clamp(columns, 10 + Gutter, MaxColumns) - Gutter;
  const auto across = static_cast<std::uint64_t>(unicode_ ? 2 * width : width);

  // The dot rows hit in each dot column; a bucket goes where its first record does.
  std::vector<std::uint64_t> dots(across);
  // The first record of bucket b has index b * width(), which is below n, so the scaled column
  // stays below across. With 1000 records, one to a bucket, and 20 columns, bucket 500 goes to
  // column 10 and bucket 999 to column 19. Buckets that share a column are combined by the OR.
  const auto& buckets = reduced_.buckets();
  for (std::size_t b = 0; b < buckets.size(); ++b)
    dots[b * reduced_.width() * across / n] |= buckets[b].dots;

  // Bits of the braille dots, by row within the cell and column.
  constexpr unsigned BrailleBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  const auto hit = [&](std::uint64_t x, int y) { return (dots[x] >> y & 1) != 0; };
  for (int row = 0; row < PlotRows; ++row) {
    // The label of the middle row matches where add() puts the value 0. In rows without a label or
    // a dot the gutter is trimmed as well, leaving an empty line.
    std::string line = row == 0              ? " 1 "
                       : row == PlotRows / 2 ? " 0 "
                       : row == PlotRows - 1 ? "-1 "
                                             : "   ";
    for (std::uint64_t c = 0; c < static_cast<std::uint64_t>(width); ++c) {
      if (!unicode_) {
        line += hit(c, row) ? '*' : ' ';
        continue;
      }
      // A cell covers two dot columns and four dot rows. Its bits are added to U+2800, the empty
      // braille pattern: the top left and bottom right dots give 0x01 | 0x80, so U+2881.
      unsigned bits = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (std::uint64_t dx = 0; dx < 2; ++dx)
          if (hit(2 * c + dx, 4 * row + dy)) bits |= BrailleBits[dy][dx];
      // An empty cell becomes a plain space and not U+2800, so that the trimming below can remove
      // it at the end of a line.
      if (bits == 0)
        line += ' ';
      else
        utf8::append(line, U'\u2800' + bits);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.write(line);
    out.write("\n");
  }
}

void SvgPlot::Span::merge(const Span& b) {
  // With strict comparisons an equal value in b does not move the position, so merging later
  // records into earlier ones keeps the first place where an extreme occurs.
  if (b.low < low) low = b.low, lowAt = b.lowAt;
  if (b.high > high) high = b.high, highAt = b.highAt;
}

void SvgPlot::add(Records records) {
  reduced_.add(records, [](const numeric::SixByteReal& r, std::uint64_t index) {
    // The index counts from 0 and records from 1, hence index + 1 below. Clamping keeps the curve
    // inside the plot.
    const double v = std::clamp(numeric::toDouble(r), -1.0, 1.0);
    return Span{v, v, index + 1, index + 1};
  });
}

namespace {

// A step of 1, 2 or 5 times a power of ten that cuts `range` into 4 to 8 parts.
double tickStep(double range) {
  // Written as a negation so that NaN is caught along with zero and negative ranges, for which the
  // logarithm below has no use.
  if (!(range > 0)) return 1;
  const double rough = range / 8;
  // For a range of 6.28, rough is 0.785 and the power 0.1. As 0.1, 0.2 and 0.5 are all too small,
  // the step is 10 * 0.1 = 1.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= rough) return m * power;
  return 10 * power;
}

}  // namespace

void SvgPlot::write(Output& out, std::string_view title) const {
  constexpr double Width = 800, Height = 400, Left = 60, Right = 20, Top = 40, Bottom = 50;
  // The plot area is 720 by 310, with its top left corner at (60, 40).
  constexpr double PlotWidth = Width - Left - Right, PlotHeight = Height - Top - Bottom;
  // Counting at least one record keeps xMax above zero, as px() divides by it.
  const double xMax = argumentOf(std::max<std::uint64_t>(reduced_.count(), 1));
  const auto px = [&](double x) { return Left + x / xMax * PlotWidth; };
  // SVG's y grows downwards, so the value is turned over: 1 lies at 40, 0 at 195 and -1 at 350.
  const auto py = [&](double y) { return Top + (1 - y) / 2 * PlotHeight; };
  const auto f = [](double v) { return number(v, "%.2f"); };

  std::string s;
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(Width, "%g") + "\" height=\"" +
       number(Height, "%g") + "\" viewBox=\"0 0 " + number(Width, "%g") + ' ' +
       number(Height, "%g") +
       "\" font-family=\"sans-serif\" font-size=\"12\">\n"
       "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
       "<text x=\"" +
       number(Width / 2, "%g") + "\" y=\"24\" text-anchor=\"middle\" font-size=\"16\">" +
       xmlEscaped(title) + "</text>\n";
  // Axes, ticks and their labels.
  const double step = tickStep(xMax);
  // The small addend keeps the last tick when the quotient comes out a hair below a whole number
  // through rounding.
  const auto ticks = static_cast<int>(std::floor(xMax / step + 1e-9));
  s += "<g stroke=\"#888\" stroke-width=\"1\">\n";
  s += "<line x1=\"" + f(Left) + "\" y1=\"" + f(py(0)) + "\" x2=\"" + f(Left + PlotWidth) +
       "\" y2=\"" + f(py(0)) + "\"/>\n";
  s += "<line x1=\"" + f(Left) + "\" y1=\"" + f(Top) + "\" x2=\"" + f(Left) + "\" y2=\"" +
       f(Top + PlotHeight) + "\"/>\n";
  for (int i = 0; i <= ticks; ++i)
    s += "<line x1=\"" + f(px(i * step)) + "\" y1=\"" + f(py(0) - 4) + "\" x2=\"" +
         f(px(i * step)) + "\" y2=\"" + f(py(0) + 4) + "\"/>\n";
  // Steps of 0.5 are exact in binary, so the sum reaches 1 exactly and the tick at the top is
  // drawn. A step such as 0.1 could miss it.
  for (double y = -1; y <= 1; y += 0.5)
    s += "<line x1=\"" + f(Left - 4) + "\" y1=\"" + f(py(y)) + "\" x2=\"" + f(Left) + "\" y2=\"" +
         f(py(y)) + "\"/>\n";
  s += "</g>\n";
  // Starts at 1, since the label for 0 would fall beside the vertical axis, which has its own 0.
  for (int i = 1; i <= ticks; ++i)
    s += "<text x=\"" + f(px(i * step)) + "\" y=\"" + f(py(0) + 18) + "\" text-anchor=\"middle\">" +
         number(i * step, "%g") + "</text>\n";
  // The 4 added to y lowers the baseline, so that the text stands about level with its tick.
  for (double y = -1; y <= 1; y += 0.5)
    s += "<text x=\"" + f(Left - 8) + "\" y=\"" + f(py(y) + 4) + "\" text-anchor=\"end\">" +
         number(y, "%g") + "</text>\n";
  s += "<text x=\"" + f(Left + PlotWidth) + "\" y=\"" + f(Height - 12) +
       "\" text-anchor=\"end\">x = k / 100</text>\n"
       "<text x=\"14\" y=\"" +
       f(Top + PlotHeight / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
       f(Top + PlotHeight / 2) + ")\">sin x (record k)</text>\n";
  // The samples: each bucket's lowest and highest, in the order they came.
  s += "<polyline fill=\"none\" stroke=\"#1f6fb2\" stroke-width=\"1.5\" points=\"";
  bool first = true;
  // Appends one point to s, with a space before all but the first.
  const auto point = [&](std::uint64_t k, double v) {
    if (!first) s += ' ';
    s += f(px(argumentOf(k))) + ',' + f(py(v));
    first = false;
  };
  for (const Span& b : reduced_.buckets()) {
    // One record, or a run of equal values, where both extremes stay at the first: a single point
    // is enough. Other buckets give two, in record order, so that the line does not run backwards.
    if (b.lowAt == b.highAt) {
      point(b.lowAt, b.low);
    } else if (b.lowAt < b.highAt) {
      point(b.lowAt, b.low);
      point(b.highAt, b.high);
    } else {
      point(b.highAt, b.high);
      point(b.lowAt, b.low);
    }
  }
  s += "\"/>\n</svg>\n";
  out.write(s);
}

}  // namespace grfdump
