#include "grfdump/modes.hpp"

#include <array>

namespace grfdump {

// Each in the file of its mode.
std::unique_ptr<Report> makeListing(const Context&);
std::unique_ptr<Report> makeCsv(const Context&);
std::unique_ptr<Report> makeCheck(const Context&);
std::unique_ptr<Report> makeTextPlot(const Context&);
std::unique_ptr<Report> makeSvgPlot(const Context&);
std::unique_ptr<Report> makeReverse(const Context&);

namespace {

constexpr std::array Table = {
    Mode{"", "", "one line per record: number, stored bytes, value", false, true, makeListing},
    Mode{"--csv", "", "the same as CSV, with a header row", false, true, makeCsv},
    Mode{"--check", "", "compares every record with the sample sampler writes", false, false,
         makeCheck},
    Mode{"--plot", "", "draws the samples in the terminal, the axis fitted to them", false, true,
         makeTextPlot},
    Mode{"--svg", "", "writes the plot of one file as an SVG image", true, false, makeSvgPlot},
    Mode{"--reverse", "-r",
         "writes six-byte records for lines of text: listing lines\n"
         "and CSV rows of grfdump, or decimal numbers",
         false, false, makeReverse},
};

}  // namespace

std::span<const Mode> modes() { return Table; }

}  // namespace grfdump
