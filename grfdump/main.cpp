// grfdump: shows, checks and plots sample files of six-byte reals, and turns
// text back into such files.
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grfdump/output.hpp"
#include "grfdump/records.hpp"
#include "grfdump/report.hpp"
#include "grfdump/reverse.hpp"
#include "host/process.hpp"
#include "host/stream.hpp"
#include "host/terminal.hpp"

namespace {

// As cmp: 0 equal or fine, 1 differs, 2 trouble.
constexpr int ExitFine = 0;
constexpr int ExitDiffers = 1;
constexpr int ExitTrouble = 2;

constexpr std::string_view Usage =
    "Usage: grfdump [--csv | --check | --plot | --svg] [FILE...]\n"
    "       grfdump -r [FILE...]\n"
    "Shows the records of sample files such as Graphic.GRF, the table of\n"
    "six-byte sine samples that sampler writes; with -r, makes such a file.\n"
    "With no FILE, or when FILE is -, reads standard input.\n"
    "\n"
    "  (no option)   one line per record: number, stored bytes, value\n"
    "  --csv         the same as CSV, with a header row\n"
    "  --check       compares every record with the sample sampler writes\n"
    "  --plot        draws the samples in the terminal\n"
    "  --svg         writes the plot of one file as an SVG image\n"
    "  -r, --reverse writes six-byte records for lines of text: listing lines\n"
    "                and CSV rows of grfdump, or decimal numbers\n"
    "  -h, --help    shows this text\n"
    "  --version     shows the version\n"
    "  --            ends the options\n"
    "\n"
    "Exit status: 0 done (with --check: each file is exactly what sampler\n"
    "writes), 1 a file differs, 2 a file cannot be read or is not a whole\n"
    "number of records, a line is no record, output failed, or the command\n"
    "line is wrong.\n";

enum class Mode { Listing, Csv, Check, Plot, Svg, Reverse };

int usageError(const std::string& message) {
  std::cerr << "grfdump: " << message << "\nTry 'grfdump --help'.\n";
  return ExitTrouble;
}

// The terminal's width; else COLUMNS, as shells set it; else 80.
int plotColumns() {
  const int columns = host::terminalSize(host::StandardOutput).columns;
  if (columns > 0) return columns;
  const char* fromShell = std::getenv("COLUMNS");
  if (fromShell == nullptr) return 80;
  const std::string_view text = fromShell;
  long parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error == std::errc::result_out_of_range) return grfdump::TextPlot::MaxColumns;
  if (error != std::errc() || end != text.data() + text.size() || parsed <= 0) return 80;
  return parsed > grfdump::TextPlot::MaxColumns ? grfdump::TextPlot::MaxColumns
                                                : static_cast<int>(parsed);
}

// One input: a named file or standard input.
struct Source {
  int handle = -1;
  std::string shown;  // its name as messages show it
};

std::optional<Source> open(const std::string& argument, grfdump::Output& out) {
  if (argument == "-") return Source{host::StandardInput, "standard input"};
  const host::Opened o = host::openForReading(argument.c_str());
  Source s{o.handle, grfdump::printableName(argument)};
  if (o.handle < 0) {
    out.flush();
    std::cerr << "grfdump: " << s.shown << ": " << host::errorText(o.error) << '\n';
    return std::nullopt;
  }
  return s;
}

void close(const Source& s) {
  if (s.handle != host::StandardInput) host::closeReading(s.handle);
}

// What the modes that show a file only at its end keep while reading it.
struct Shown {
  grfdump::Checker checker;
  std::optional<grfdump::TextPlot> plot;
  grfdump::SvgPlot svg;
};

// Reads the records of one file into whatever the mode makes of them, then
// says what was wrong with the file. Returns the file's exit status.
int show(Mode mode, const Source& s, grfdump::Output& out, bool unicode) {
  grfdump::RecordReader reader(s.handle);
  grfdump::StrayZeros stray;
  Shown shown;
  if (mode == Mode::Plot) shown.plot.emplace(unicode);
  if (mode == Mode::Csv) out.write(grfdump::CsvHeader);
  std::uint64_t number = 1;
  bool stopped = false;
  for (auto records = reader.next(); !records.empty(); records = reader.next()) {
    stray.add(records, number);
    switch (mode) {
      case Mode::Listing:
      case Mode::Csv: {
        const auto writeLine =
            mode == Mode::Listing ? grfdump::writeListingLine : grfdump::writeCsvLine;
        std::uint64_t line = number;
        for (const auto& r : records)
          out.commit(writeLine(out.room(grfdump::MaxLineLength), line++, r));
        out.flush();  // shown as it comes, from a slow pipe too
        break;
      }
      case Mode::Check: shown.checker.add(records); break;
      case Mode::Plot: shown.plot->add(records); break;
      case Mode::Svg: shown.svg.add(records); break;
      case Mode::Reverse: break;
    }
    number += records.size();
    if (out.failed()) return ExitTrouble;
    // A record past the last sample settles the check: no need to read on.
    if (mode == Mode::Check && shown.checker.settled()) {
      stopped = true;
      break;
    }
  }

  // Nothing to report of a file that could not be read to its end.
  const std::string to = "grfdump: " + s.shown + ": ";
  if (reader.error() != 0 && !stopped) {
    out.flush();
    if (stray.count() != 0) std::cerr << to << stray.describe() << '\n';
    std::cerr << to << host::errorText(reader.error()) << '\n';
    return ExitTrouble;
  }

  int status = ExitFine;
  switch (mode) {
    case Mode::Check:
      out.write(shown.checker.report(s.shown));
      if (!shown.checker.exact()) status = ExitDiffers;
      break;
    case Mode::Plot: shown.plot->write(out, plotColumns()); break;
    case Mode::Svg: shown.svg.write(out, s.shown); break;
    default: break;
  }
  out.flush();

  // Whatever was shown, a file that is not whole records is bad input.
  if (stray.count() != 0) std::cerr << to << stray.describe() << '\n';
  if (stopped) return status;
  if (reader.trailingBytes() != 0) {
    std::cerr << to << grfdump::count(reader.trailingBytes(), "byte")
              << " after the last whole record (a record is " << grfdump::RecordSize << " bytes)\n";
    return ExitTrouble;
  }
  if (number == 1) {
    std::cerr << to << "empty file\n";
    return ExitTrouble;
  }
  return status;
}

// The end of the run: output that could not be written is trouble, and says
// so unless the reader of the pipe has gone, which is no one's fault.
int finish(grfdump::Output& out, int status) {
  if (out.flush()) return status;
  if (!host::isBrokenPipe(out.error()))
    std::cerr << "grfdump: write error: " << host::errorText(out.error()) << '\n';
  return ExitTrouble;
}

}  // namespace

int main(int argc, char** argv) {
  host::holdClosedStandardHandles();
  host::failWritesPastTheFileSizeLimit();
  grfdump::Output out(host::StandardOutput);

  std::optional<Mode> mode;
  std::vector<std::string> files;
  bool options = true;
  for (const std::string& word : host::arguments(argc, argv)) {
    const std::string_view arg = word;
    std::optional<Mode> chosen;
    if (!options || arg == "-" || !arg.starts_with("-")) {
      files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
    } else if (arg == "-h" || arg == "--help") {
      out.write(Usage);
      return finish(out, ExitFine);
    } else if (arg == "--version") {
      out.write("grfdump (sampler) " GRFDUMP_VERSION "\n");
      return finish(out, ExitFine);
    } else if (arg == "--csv") {
      chosen = Mode::Csv;
    } else if (arg == "--check") {
      chosen = Mode::Check;
    } else if (arg == "--plot") {
      chosen = Mode::Plot;
    } else if (arg == "--svg") {
      chosen = Mode::Svg;
    } else if (arg == "-r" || arg == "--reverse") {
      chosen = Mode::Reverse;
    } else {
      return usageError("unknown option '" + grfdump::printableName(arg) + "'");
    }
    if (chosen && mode && *chosen != *mode)
      return usageError("one of --csv, --check, --plot, --svg, -r at a time");
    if (chosen) mode = chosen;
  }
  if (files.empty()) files.emplace_back("-");
  const Mode m = mode.value_or(Mode::Listing);
  if (m == Mode::Svg && files.size() > 1) return usageError("--svg draws one file at a time");

  int status = ExitFine;
  if (m == Mode::Reverse) {
    std::uint64_t written = 0;
    for (const auto& file : files) {
      const auto s = open(file, out);
      if (!s) {
        status = ExitTrouble;
        continue;
      }
      const auto r = grfdump::reverse(s->handle, s->shown, out, written);
      close(*s);
      if (out.failed()) break;
      if (r == grfdump::ReverseResult::BadLine) return finish(out, ExitTrouble);
      if (r == grfdump::ReverseResult::ReadError) status = ExitTrouble;
    }
    return finish(out, status);
  }

  const bool unicode = std::string_view(host::localeCodeset()) == "UTF-8";
  const bool headed = files.size() > 1 && m != Mode::Check;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto s = open(files[i], out);
    if (!s) {
      status = ExitTrouble;
      continue;
    }
    if (headed) {
      out.write(i == 0 ? "==> " : "\n==> ");
      out.write(s->shown);
      out.write(" <==\n");
    }
    const int fileStatus = show(m, *s, out, unicode);
    close(*s);
    if (out.failed()) break;
    if (fileStatus > status) status = fileStatus;
  }
  return finish(out, status);
}
