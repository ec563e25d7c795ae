/*
 * Rows of constant data pair each option with its usage text, its flags and a pointer to the
 * function that makes its report. Callers get the rows through modes() as a read-only view.
 */
#include "grfdump/modes.hpp"

#include <array>

namespace grfdump {

namespace {

// The row without an option must stay first, as modes() promises. Fields a row leaves out keep the
// defaults of Mode, so --check is neither headed nor limited to one file.
constexpr std::array Table = {
    Mode{.help = "one line per record: number, stored bytes, value",
         .headed = true,
         .make = makeListing},
    Mode{.option = "--csv",
         .help = "the same as CSV, with a header row",
         .headed = true,
         .make = makeCsv},
    Mode{.option = "--check",
         .help = "compares every record with the sample sampler writes",
         .make = makeCheck},
    Mode{.option = "--plot",
         .help = "draws the samples in the terminal, the axis fitted to them",
         .headed = true,
         .make = makeTextPlot},
    Mode{.option = "--svg",
         .help = "writes the plot of one file as an SVG image",
         .oneFile = true,
         .make = makeSvgPlot},
    Mode{.option = "--reverse",
         .alias = "-r",
         .help = "writes six-byte records for lines of text: listing lines\n"
                 "and CSV rows of grfdump, or decimal numbers",
         .make = makeReverse},
};

}  // namespace

std::span<const Mode> modes() { return Table; }

}  // namespace grfdump
