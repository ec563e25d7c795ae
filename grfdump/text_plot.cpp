// The plot in the terminal: the samples as dots, braille characters under a
// UTF-8 locale, else asterisks, with the value axis's ticks at the left.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "grfdump/modes.hpp"
#include "grfdump/plot.hpp"
#include "host/process.hpp"
#include "host/terminal.hpp"
#include "text/utf8.hpp"

namespace grfdump {

namespace {

constexpr int PlotRows = 16;
constexpr std::size_t MaxColumns = 1000;
// Narrower than this, the plot goes without its labels to fit.
constexpr std::size_t LabelledColumns = 10;

// The width to draw in: the terminal's; else COLUMNS, as shells set it, a
// positive count; else 80. Taken to at most MaxColumns.
std::size_t plotColumns() {
  std::uint64_t columns = 80;
  const int terminal = host::terminalSize(host::StandardOutput).columns;
  if (terminal > 0) {
    columns = static_cast<std::uint64_t>(terminal);
  } else if (const char* fromShell = std::getenv("COLUMNS")) {
    const std::string_view text = fromShell;
    std::uint64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Digits alone: no sign, so that a negative count is no count however large.
    const bool digits = !text.empty() && end == text.data() + text.size();
    if (digits && error == std::errc::result_out_of_range) columns = MaxColumns;
    if (digits && error == std::errc() && parsed > 0) columns = parsed;
  }
  return static_cast<std::size_t>(std::min<std::uint64_t>(columns, MaxColumns));
}

class TextPlot final : public RecordReport {
 public:
  explicit TextPlot(const Context& c)
      : RecordReport(c), unicode_(std::string_view(host::localeCodeset()) == "UTF-8") {}

 private:
  void add(Records records, std::uint64_t first) override { buckets_.add(records, first); }
  int show() override;

  bool unicode_;
  Buckets buckets_;
};

int TextPlot::show() {
  const std::uint64_t n = buckets_.count();
  if (n == 0) return ExitFine;
  const Span range = buckets_.range();
  const Axis axis = Axis::through(range.low, range.high, 3);
  const int dotsDown = unicode_ ? 4 * PlotRows : PlotRows;
  const auto dotRow = [&](double v) {
    return static_cast<int>(std::lround((axis.high - v) / (axis.high - axis.low) * (dotsDown - 1)));
  };

  // The labels, each on the row where its value's dot would be, right-aligned
  // in a gutter one wider than the widest; none where they leave too little.
  std::vector<std::string> labels(PlotRows);
  std::size_t labelWidth = 0;
  for (const double tick : axis.ticks()) {
    std::string& l = labels[static_cast<std::size_t>(dotRow(tick) / (dotsDown / PlotRows))];
    l = axis.label(tick);
    labelWidth = std::max(labelWidth, l.size());
  }
  const std::size_t columns = plotColumns();
  const bool labelled = columns >= labelWidth + 1 + LabelledColumns;
  const std::size_t width = labelled ? columns - labelWidth - 1 : columns;
  const std::size_t across = unicode_ ? 2 * width : width;

  // The dot rows hit in each dot column: those from the lowest to the
  // highest value of the buckets there; a bucket goes where its first record does.
  std::vector<Span> columnSpans(across, Span{0, 0, 0, 0});
  const auto& spans = buckets_.spans();
  for (std::size_t b = 0; b < spans.size(); ++b) {
    Span& s = columnSpans[static_cast<std::size_t>(b * buckets_.width() * across / n)];
    if (s.lowAt == 0)
      s = spans[b];
    else
      s.merge(spans[b]);
  }
  std::vector<std::uint64_t> dots(across);
  for (std::size_t x = 0; x < across; ++x) {
    if (columnSpans[x].lowAt == 0) continue;
    for (int y = dotRow(columnSpans[x].high); y <= dotRow(columnSpans[x].low); ++y)
      dots[x] |= std::uint64_t{1} << y;
  }

  // Bits of the braille dots, by row within the cell and column.
  constexpr unsigned BrailleBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  const auto hit = [&](std::size_t x, int y) { return (dots[x] >> y & 1) != 0; };
  for (int row = 0; row < PlotRows; ++row) {
    std::string line;
    if (labelled) {
      const std::string& l = labels[static_cast<std::size_t>(row)];
      line.append(labelWidth - l.size(), ' ').append(l) += ' ';
    }
    for (std::size_t c = 0; c < width; ++c) {
      if (!unicode_) {
        line += hit(c, row) ? '*' : ' ';
        continue;
      }
      unsigned bits = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (std::size_t dx = 0; dx < 2; ++dx)
          if (hit(2 * c + dx, 4 * row + dy)) bits |= BrailleBits[dy][dx];
      if (bits == 0)
        line += ' ';
      else
        utf8::append(line, U'\u2800' + bits);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    context().out.write(line);
    context().out.write("\n");
  }
  return ExitFine;
}

}  // namespace

std::unique_ptr<Report> makeTextPlot(const Context& c) { return std::make_unique<TextPlot>(c); }

}  // namespace grfdump
