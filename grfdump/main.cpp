// grfdump: shows, checks and plots a sample file of six-byte reals.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "grfdump/report.hpp"
#include "grfdump/sample_table.hpp"
#include "host/process.hpp"
#include "host/terminal.hpp"

namespace {

constexpr int ExitDiffers = 1;
constexpr int ExitTrouble = 2;

constexpr std::string_view Usage =
    "Usage: grfdump [--csv | --check | --plot | --svg] FILE\n"
    "Shows the records of a sample file such as Graphic.GRF, the table of\n"
    "six-byte sine samples that sampler writes.\n"
    "\n"
    "  (no option)  one line per record: number, stored bytes, value\n"
    "  --csv        the same as CSV, with a header row\n"
    "  --check      compares every record with the sample sampler writes\n"
    "  --plot       draws the samples in the terminal\n"
    "  --svg        writes the plot as an SVG image to standard output\n"
    "  --help       shows this text\n"
    "\n"
    "Exit status: 0 done (with --check: the file is exactly what sampler\n"
    "writes), 1 the file differs, 2 the file cannot be read or is not a whole\n"
    "number of records, or the command line is wrong.\n";

enum class Mode { Listing, Csv, Check, Plot, Svg };

int usageError(const std::string& message) {
  std::cerr << "grfdump: " << message << "\nTry 'grfdump --help'.\n";
  return ExitTrouble;
}

// The terminal's width; else COLUMNS, as shells set it; else 80.
int plotColumns() {
  const int columns = host::terminalSize(host::StandardOutput).columns;
  if (columns > 0) return columns;
  const char* fromShell = std::getenv("COLUMNS");
  const int parsed = fromShell != nullptr ? std::atoi(fromShell) : 0;
  return parsed > 0 ? parsed : 80;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Mode> mode;
  std::optional<std::string> path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::optional<Mode> chosen;
    if (arg == "--help") {
      std::cout << Usage;
      return 0;
    } else if (arg == "--csv") {
      chosen = Mode::Csv;
    } else if (arg == "--check") {
      chosen = Mode::Check;
    } else if (arg == "--plot") {
      chosen = Mode::Plot;
    } else if (arg == "--svg") {
      chosen = Mode::Svg;
    } else if (arg.starts_with("-") && arg != "-") {
      return usageError("unknown option '" + std::string(arg) + "'");
    } else if (path) {
      return usageError("one file at a time");
    } else {
      path = std::string(arg);
    }
    if (chosen && mode) return usageError("one of --csv, --check, --plot, --svg at a time");
    if (chosen) mode = chosen;
  }
  if (!path) return usageError("no file named");

  const std::string name = *path == "-" ? "/dev/stdin" : *path;
  std::string error;
  const auto table = grfdump::readSampleTable(name, error);
  if (!table) {
    std::cerr << "grfdump: " << *path << ": " << error << '\n';
    return ExitTrouble;
  }

  int status = 0;
  switch (mode.value_or(Mode::Listing)) {
    case Mode::Listing: grfdump::writeListing(std::cout, *table); break;
    case Mode::Csv: grfdump::writeCsv(std::cout, *table); break;
    case Mode::Check: {
      const auto result = grfdump::check(*table);
      grfdump::writeCheck(std::cout, *path, result);
      status = result.exact() ? 0 : ExitDiffers;
      break;
    }
    case Mode::Plot:
      grfdump::writePlot(std::cout, *table, plotColumns(),
                         std::string_view(host::localeCodeset()) == "UTF-8");
      break;
    case Mode::Svg: grfdump::writeSvg(std::cout, *table, *path); break;
  }
  std::cout.flush();

  // Whatever was shown, a file that is not whole records is bad input.
  if (table->records.empty() && table->trailingBytes == 0) {
    std::cerr << "grfdump: " << *path << ": empty file\n";
    return ExitTrouble;
  }
  if (table->trailingBytes != 0) {
    std::cerr << "grfdump: " << *path << ": " << table->trailingBytes
              << " bytes after the last whole record (a record is 6 bytes)\n";
    return ExitTrouble;
  }
  for (std::size_t i = 0; i < table->records.size(); ++i) {
    if (grfdump::hasStrayBytes(table->records[i]))
      std::cerr << "grfdump: " << *path << ": record " << i + 1
                << " has exponent byte 0 but other bytes set: read as zero\n";
  }
  return status;
}
