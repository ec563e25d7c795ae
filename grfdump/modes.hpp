// The modes of grfdump, one row each: the option that chooses it, its lines
// of the usage, and the report it makes of each input.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "grfdump/report.hpp"

namespace grfdump {

// Makes the report of one input.
using Maker = std::unique_ptr<Report>(const Context&);

struct Mode {
  std::string_view option = {};  // "--csv"; empty for the mode that needs none
  std::string_view alias = {};   // a short option ("-r"), or empty
  std::string_view help = {};    // what it does, lines after the first indented
  bool oneFile = false;          // draws a single input, so takes one file at a time
  bool headed = false;           // several files each under "==> NAME <==", as head
  Maker* make = nullptr;         // a report for each input
};

// Every mode, the one chosen by no option first.
std::span<const Mode> modes();

// The maker of each mode's report, for the table's rows, each defined in
// the file of its mode (which includes this header, so that the compiler
// holds the two together).
Maker makeListing, makeCsv;  // listing.cpp
Maker makeCheck;             // check.cpp
Maker makeTextPlot;          // text_plot.cpp
Maker makeSvgPlot;           // svg_plot.cpp
Maker makeReverse;           // reverse.cpp

}  // namespace grfdump
