// The plot as an SVG image: the samples as a line, axes with round ticks
// through the records' arguments and their values, and the file's name above.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "grfdump/modes.hpp"
#include "grfdump/names.hpp"
#include "grfdump/plot.hpp"

namespace grfdump {

namespace {

// snprintf cuts the text at 31 characters instead of overrunning the array. It takes the decimal
// point from LC_NUMERIC, while SVG coordinates need a dot, so that locale category has to keep
// one.
std::string number(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Records are not kept here: add folds them into buckets_, and show draws from those buckets
// alone, so it has to follow the last add.
class SvgPlot final : public RecordReport {
 public:
  using RecordReport::RecordReport;

 private:
  void add(Records records, std::uint64_t first) override { buckets_.add(records, first); }
  int show() override;

  Buckets buckets_;
};

int SvgPlot::show() {
  constexpr double Width = 800, Height = 400, Left = 60, Right = 20, Top = 40, Bottom = 50;
  constexpr double PlotWidth = Width - Left - Right, PlotHeight = Height - Top - Bottom;
  // With no records the count is taken as 1, which keeps px from dividing by the argument of
  // record 0.
  const double xMax = argumentOf(std::max<std::uint64_t>(buckets_.count(), 1));
  const Span range = buckets_.count() == 0 ? Span{0, 0, 0, 0} : buckets_.range();
  const Axis y = Axis::through(range.low, range.high, 8);
  const auto px = [&](double x) { return Left + x / xMax * PlotWidth; };
  // SVG's y grows downward, hence the distance from y.high: the top of the axis lands at 40 and
  // y.low at 350. The axis must have some height even when all values are equal, or this divides
  // by zero.
  const auto py = [&](double v) { return Top + (y.high - v) / (y.high - y.low) * PlotHeight; };
  const auto f = [](double v) { return number(v, "%.2f"); };
  // The x axis at zero, or at the foot when zero is off the value axis.
  const double xAxis = py(y.low <= 0 && 0 <= y.high ? 0 : y.low);

  std::string s;
  // The name is escaped because & or < in a file name would break the XML.
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(Width, "%g") + "\" height=\"" +
       number(Height, "%g") + "\" viewBox=\"0 0 " + number(Width, "%g") + ' ' +
       number(Height, "%g") +
       "\" font-family=\"sans-serif\" font-size=\"12\">\n"
       "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
       "<text x=\"" +
       number(Width / 2, "%g") + "\" y=\"24\" text-anchor=\"middle\" font-size=\"16\">" +
       xmlEscaped(context().name) + "</text>\n";
  // Axes, ticks and their labels.
  const double step = roundStep(xMax / 8);
  // The small addend keeps the last tick when rounding leaves the quotient just short of a whole
  // number: 0.3 / 0.1 gives 2.9999999999999996, which floor alone would make 2.
  const auto ticks = static_cast<int>(std::floor(xMax / step + 1e-9));
  s += "<g stroke=\"#888\" stroke-width=\"1\">\n";
  s += "<line x1=\"" + f(Left) + "\" y1=\"" + f(xAxis) + "\" x2=\"" + f(Left + PlotWidth) +
       "\" y2=\"" + f(xAxis) + "\"/>\n";
  s += "<line x1=\"" + f(Left) + "\" y1=\"" + f(Top) + "\" x2=\"" + f(Left) + "\" y2=\"" +
       f(Top + PlotHeight) + "\"/>\n";
  for (int i = 0; i <= ticks; ++i)
    s += "<line x1=\"" + f(px(i * step)) + "\" y1=\"" + f(xAxis - 4) + "\" x2=\"" +
         f(px(i * step)) + "\" y2=\"" + f(xAxis + 4) + "\"/>\n";
  const std::vector<double> yTicks = y.ticks();
  for (const double v : yTicks)
    s += "<line x1=\"" + f(Left - 4) + "\" y1=\"" + f(py(v)) + "\" x2=\"" + f(Left) + "\" y2=\"" +
         f(py(v)) + "\"/>\n";
  s += "</g>\n";
  // Starts at 1, so the tick at 0, where the value axis stands, gets no label.
  for (int i = 1; i <= ticks; ++i)
    s += "<text x=\"" + f(px(i * step)) + "\" y=\"" + f(xAxis + 18) + "\" text-anchor=\"middle\">" +
         number(i * step, "%g") + "</text>\n";
  for (const double v : yTicks)
    s += "<text x=\"" + f(Left - 8) + "\" y=\"" + f(py(v) + 4) + "\" text-anchor=\"end\">" +
         y.label(v) + "</text>\n";
  s += "<text x=\"" + f(Left + PlotWidth) + "\" y=\"" + f(Height - 12) +
       "\" text-anchor=\"end\">x = k / 100</text>\n"
       "<text x=\"14\" y=\"" +
       f(Top + PlotHeight / 2) + "\" text-anchor=\"middle\" transform=\"rotate(-90 14 " +
       f(Top + PlotHeight / 2) + ")\">sin x (record k)</text>\n";

  // The samples: each bucket's lowest and highest, in the order they came; a
  // single one as a dot, which a line of one point would not show.
  std::vector<std::pair<std::uint64_t, double>> points;
  // Within a bucket the points go in by record number. A low at record 7 and a high at record 3
  // skip the first test, then add 3 and 7; when both are the same record, only the first test adds
  // a point.
  for (const Span& b : buckets_.spans()) {
    if (b.lowAt <= b.highAt) points.emplace_back(b.lowAt, b.low);
    if (b.lowAt != b.highAt) points.emplace_back(b.highAt, b.high);
    if (b.lowAt > b.highAt) points.emplace_back(b.lowAt, b.low);
  }
  if (points.size() == 1) {
    s += "<circle cx=\"" + f(px(argumentOf(points[0].first))) + "\" cy=\"" +
         f(py(points[0].second)) + "\" r=\"3\" fill=\"#1f6fb2\"/>\n";
  } else {
    // Without records the list of points stays empty, and the image shows the axes without a
    // curve.
    s += "<polyline fill=\"none\" stroke=\"#1f6fb2\" stroke-width=\"1.5\" points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i != 0) s += ' ';
      s += f(px(argumentOf(points[i].first))) + ',' + f(py(points[i].second));
    }
    s += "\"/>\n";
  }
  s += "</svg>\n";
  context().out.write(s);
  return ExitFine;
}

}  // namespace

std::unique_ptr<Report> makeSvgPlot(const Context& c) { return std::make_unique<SvgPlot>(c); }

}  // namespace grfdump
