#include "grfdump/report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sampler/samples.hpp"

namespace grfdump {

namespace {

std::string number(double value, const char* format = "%.12g") {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const char* noteOf(const numeric::SixByteReal& a) {
  return hasStrayBytes(a) ? "zero with stray bytes" : "";
}

// The position of a value among all values in order, zero at 0: the steps
// between neighbouring values from one value to another is the difference.
std::int64_t ordinal(const numeric::SixByteReal& a) {
  const auto b = a.bytes();
  if (b[0] == 0) return 0;
  const std::uint64_t bits = a.stored() >> 8;
  const auto magnitude = static_cast<std::int64_t>((std::uint64_t{b[0]} - 1) << 39 |
                                                   (bits & ((std::uint64_t{1} << 39) - 1))) +
                         1;
  return (bits >> 39) != 0 ? -magnitude : magnitude;
}

}  // namespace

std::string hexBytes(const numeric::SixByteReal& a) {
  std::string s;
  for (const std::uint8_t b : a.bytes()) {
    char pair[4];
    std::snprintf(pair, sizeof pair, s.empty() ? "%02X" : " %02X", b);
    s += pair;
  }
  return s;
}

bool hasStrayBytes(const numeric::SixByteReal& a) { return a.isZero() && a.stored() != 0; }

// ============================================================================
// Listing and CSV
// ============================================================================

void writeListing(std::ostream& out, const SampleTable& table) {
  for (std::size_t i = 0; i < table.records.size(); ++i) {
    const auto& r = table.records[i];
    char line[96];
    std::snprintf(line, sizeof line, "%6zu  %s  %19s", i + 1, hexBytes(r).c_str(),
                  number(numeric::toDouble(r)).c_str());
    out << line;
    if (hasStrayBytes(r)) out << "  " << noteOf(r);
    out << '\n';
  }
}

void writeCsv(std::ostream& out, const SampleTable& table) {
  out << "record,bytes,value,note\n";
  for (std::size_t i = 0; i < table.records.size(); ++i) {
    const auto& r = table.records[i];
    out << i + 1 << ',' << hexBytes(r) << ',' << number(numeric::toDouble(r)) << ',' << noteOf(r)
        << '\n';
  }
}

// ============================================================================
// Check
// ============================================================================

bool CheckResult::exact() const {
  return records == static_cast<std::size_t>(sampler::SampleCount) && equal == records;
}

CheckResult check(const SampleTable& table) {
  CheckResult r;
  r.records = table.records.size();
  r.compared = std::min(r.records, static_cast<std::size_t>(sampler::SampleCount));
  for (std::size_t i = 0; i < r.compared; ++i) {
    const numeric::SixByteReal& record = table.records[i];
    const numeric::SixByteReal expected = sampler::sample(static_cast<std::int16_t>(i + 1)).value;
    if (record == expected) {
      ++r.equal;
      continue;
    }
    const std::int64_t steps = ordinal(record) - ordinal(expected);
    if (r.largestStepsAt == 0 || std::llabs(steps) > std::llabs(r.largestSteps)) {
      r.largestSteps = steps;
      r.largestStepsAt = i + 1;
    }
    const double difference = numeric::toDouble(record) - numeric::toDouble(expected);
    if (r.largestDifferenceAt == 0 || std::fabs(difference) > std::fabs(r.largestDifference)) {
      r.largestDifference = difference;
      r.largestDifferenceAt = i + 1;
    }
  }
  return r;
}

void writeCheck(std::ostream& out, const std::string& name, const CheckResult& r) {
  out << name << ": " << r.equal << " of " << r.records
      << " records are the correctly rounded sine of their argument\n";
  if (r.records != static_cast<std::size_t>(sampler::SampleCount))
    out << name << ": holds " << r.records << " records, the program writes "
        << sampler::SampleCount << '\n';
  if (r.largestStepsAt == 0) {
    out << "largest difference: none\n";
    return;
  }
  out << "largest difference: " << (r.largestSteps > 0 ? "+" : "") << r.largestSteps
      << " units in the last place at record " << r.largestStepsAt << ", "
      << number(r.largestDifference, "%+.3g") << " in value at record " << r.largestDifferenceAt
      << '\n';
}

// ============================================================================
// Plots
// ============================================================================

void writePlot(std::ostream& out, const SampleTable& table, int columns, bool unicode) {
  constexpr int Rows = 16;
  constexpr int Gutter = 3;  // " 1 ", " 0 ", "-1 " beside the plot
  const int width = std::max(columns - Gutter, 10);
  const std::size_t n = table.records.size();
  if (n == 0) return;

  // Braille cells hold 2 x 4 dots; an asterisk is one dot.
  const int dotsAcross = unicode ? 2 * width : width, dotsDown = unicode ? 4 * Rows : Rows;
  std::vector<std::vector<bool>> dots(static_cast<std::size_t>(dotsDown),
                                      std::vector<bool>(static_cast<std::size_t>(dotsAcross)));
  for (std::size_t i = 0; i < n; ++i) {
    const double v = std::clamp(numeric::toDouble(table.records[i]), -1.0, 1.0);
    const auto x = static_cast<std::size_t>(i * static_cast<std::size_t>(dotsAcross) / n);
    const auto y = static_cast<std::size_t>(std::lround((1 - v) / 2 * (dotsDown - 1)));
    dots[y][x] = true;
  }

  // Bits of the braille dots, by row within the cell and column.
  constexpr unsigned BrailleBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  for (int row = 0; row < Rows; ++row) {
    out << (row == 0 ? " 1 " : row == Rows / 2 ? " 0 " : row == Rows - 1 ? "-1 " : "   ");
    std::string line;
    for (int c = 0; c < width; ++c) {
      if (!unicode) {
        line += dots[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] ? '*' : ' ';
        continue;
      }
      unsigned bits = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          if (dots[static_cast<std::size_t>(4 * row + dy)][static_cast<std::size_t>(2 * c + dx)])
            bits |= BrailleBits[dy][dx];
      if (bits == 0) {
        line += ' ';
        continue;
      }
      const char32_t ch = U'\u2800' + bits;  // three bytes in UTF-8
      line += static_cast<char>(0xE0 | (ch >> 12));
      line += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      line += static_cast<char>(0x80 | (ch & 0x3F));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
}

void writeSvg(std::ostream& out, const SampleTable& table, const std::string& title) {
  constexpr double Width = 800, Height = 400, Left = 60, Right = 20, Top = 40, Bottom = 50;
  constexpr double PlotWidth = Width - Left - Right, PlotHeight = Height - Top - Bottom;
  const double xMax = std::max<double>(static_cast<double>(table.records.size()), 1) / 100.0;
  const auto px = [&](double x) { return Left + x / xMax * PlotWidth; };
  const auto py = [&](double y) { return Top + (1 - y) / 2 * PlotHeight; };
  const auto f = [](double v) { return number(v, "%.2f"); };

  std::string escaped;
  for (const char c : title) {
    if (c == '&')
      escaped += "&amp;";
    else if (c == '<')
      escaped += "&lt;";
    else if (c == '>')
      escaped += "&gt;";
    else
      escaped += c;
  }

  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Width << "\" height=\"" << Height
      << "\" viewBox=\"0 0 " << Width << ' ' << Height
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << Width / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"16\">"
      << escaped << "</text>\n";
  // Axes, ticks and their labels.
  out << "<g stroke=\"#888\" stroke-width=\"1\">\n"
      << "<line x1=\"" << f(Left) << "\" y1=\"" << f(py(0)) << "\" x2=\"" << f(Left + PlotWidth)
      << "\" y2=\"" << f(py(0)) << "\"/>\n"
      << "<line x1=\"" << f(Left) << "\" y1=\"" << f(Top) << "\" x2=\"" << f(Left) << "\" y2=\""
      << f(Top + PlotHeight) << "\"/>\n";
  for (double x = 0; x <= xMax + 1e-9; x += 2)
    out << "<line x1=\"" << f(px(x)) << "\" y1=\"" << f(py(0) - 4) << "\" x2=\"" << f(px(x))
        << "\" y2=\"" << f(py(0) + 4) << "\"/>\n";
  for (double y = -1; y <= 1; y += 0.5)
    out << "<line x1=\"" << f(Left - 4) << "\" y1=\"" << f(py(y)) << "\" x2=\"" << f(Left)
        << "\" y2=\"" << f(py(y)) << "\"/>\n";
  out << "</g>\n";
  for (double x = 2; x <= xMax + 1e-9; x += 2)
    out << "<text x=\"" << f(px(x)) << "\" y=\"" << f(py(0) + 18) << "\" text-anchor=\"middle\">"
        << number(x, "%g") << "</text>\n";
  for (double y = -1; y <= 1; y += 0.5)
    out << "<text x=\"" << f(Left - 8) << "\" y=\"" << f(py(y) + 4) << "\" text-anchor=\"end\">"
        << number(y, "%g") << "</text>\n";
  out << "<text x=\"" << f(Left + PlotWidth) << "\" y=\"" << f(Height - 12)
      << "\" text-anchor=\"end\">x = k / 100</text>\n"
      << "<text x=\"14\" y=\"" << f(Top + PlotHeight / 2)
      << "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " << f(Top + PlotHeight / 2)
      << ")\">sin x (record k)</text>\n";
  // The samples.
  out << "<polyline fill=\"none\" stroke=\"#1f6fb2\" stroke-width=\"1.5\" points=\"";
  for (std::size_t i = 0; i < table.records.size(); ++i)
    out << (i == 0 ? "" : " ") << f(px(static_cast<double>(i + 1) / 100.0)) << ','
        << f(py(std::clamp(numeric::toDouble(table.records[i]), -1.0, 1.0)));
  out << "\"/>\n</svg>\n";
}

}  // namespace grfdump
