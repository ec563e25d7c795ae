// The modes of grfdump, one row each: the option that chooses it, its lines
// of the usage, and the report it makes of each input.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "grfdump/report.hpp"

namespace grfdump {

struct Mode {
  std::string_view option = {};  // "--csv"; empty for the mode that needs none
  std::string_view alias = {};   // a short option ("-r"), or empty
  std::string_view help = {};    // what it does, lines after the first indented
  bool oneFile = false;          // draws a single input, so takes one file at a time
  bool headed = false;           // several files each under "==> NAME <==", as head
  std::unique_ptr<Report> (*make)(const Context&) = nullptr;  // a report for each input
};

// Every mode, the one chosen by no option first.
std::span<const Mode> modes();

}  // namespace grfdump
