// grfdump: shows, checks and plots sample files of six-byte reals, and turns
// text back into such files. This parses the command line, opens each input,
// streams it into the report of the chosen mode and says what went wrong.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grfdump/modes.hpp"
#include "grfdump/names.hpp"
#include "grfdump/output.hpp"
#include "host/process.hpp"
#include "host/signals.hpp"
#include "host/stream.hpp"

namespace {

using grfdump::ExitFine;
using grfdump::ExitTrouble;

// The option as the usage names it: the short one where there is one.
std::string optionName(const grfdump::Mode& m) {
  return std::string(m.alias.empty() ? m.option : m.alias);
}

// The usage: the synopsis and each mode's line come from the table of modes.
std::string usage() {
  std::string modes, lines;
  for (const grfdump::Mode& m : grfdump::modes()) {
    if (m.option.empty()) {
      lines += "  (no option)   ";
    } else {
      modes += (modes.empty() ? "" : " | ") + optionName(m);
      std::string column = m.alias.empty() ? std::string(m.option)
                                           : std::string(m.alias) + ", " + std::string(m.option);
      column.resize(14, ' ');
      lines += "  " + column;
    }
    for (const char c : m.help)
      lines += c == '\n' ? std::string("\n                ") : std::string(1, c);
    lines += '\n';
  }
  return "Usage: grfdump [" + modes + "] [FILE...]\n" +
         "Shows the records of sample files such as Graphic.GRF, the table of\n"
         "six-byte sine samples that sampler writes; with -r, makes such a file.\n"
         "With no FILE, or when FILE is -, reads standard input.\n"
         "\n" +
         lines +
         "  -h, --help    shows this text\n"
         "  --version     shows the version\n"
         "  --            ends the options\n"
         "\n"
         "-r reads a decimal number as the value nearest to it, ties away from\n"
         "zero: rounded to 40 significant bits at its own exponent, however small,\n"
         "and then zero if below 2^-128, the smallest value (01 00 00 00 00 00).\n"
         "Its input is ASCII, UTF-8 or UTF-16 with a byte-order mark, in lines of\n"
         "at most 1048576 bytes (1 MiB).\n"
         "\n"
         "Exit status: 0 done (with --check: each file is exactly what sampler\n"
         "writes), 1 a file differs, 2 a file cannot be read, is empty or is not a\n"
         "whole number of records, a line is no record, output failed, or the\n"
         "command line is wrong. Each trouble is one line on standard error naming\n"
         "the file; two for a line that -r cannot read (the second with the number\n"
         "of records written before it) and for a wrong command line.\n";
}

// One input: a named file or standard input.
struct Source {
  int handle = -1;
  std::string name;  // as messages show it
};

std::optional<Source> open(const std::string& argument, grfdump::Messages& messages) {
  if (argument == "-") return Source{host::StandardInput, "standard input"};
  const host::Opened o = host::openForReading(argument.c_str());
  Source s{o.handle, grfdump::printablePath(argument)};
  if (o.handle < 0) {
    messages.say(s.name + ": " + host::errorText(o.error));
    return std::nullopt;
  }
  return s;
}

void close(const Source& s) {
  if (s.handle != host::StandardInput) host::closeReading(s.handle);
}

// Streams one input into a report of the mode, as it comes, and has the
// report say how it went.
grfdump::Report::Verdict read(const grfdump::Mode& mode, const Source& s, grfdump::Output& out,
                              grfdump::Messages& messages) {
  static std::array<std::uint8_t, std::size_t{1} << 16> buffer;
  const auto report = mode.make({s.name, out, messages});
  for (;;) {
    const host::ReadSome r = host::readSome(s.handle, buffer);
    if (r.error != 0) {
      report->abandon();
      messages.say(s.name + ": " + host::errorText(r.error));
      return {ExitTrouble};
    }
    if (r.size == 0) break;
    const grfdump::Taken taken = report->take(std::span(buffer).first(r.size));
    if (out.failed()) return {ExitTrouble};
    if (taken == grfdump::Taken::Refused) return {ExitTrouble, true};
    if (taken == grfdump::Taken::Settled) break;
  }
  return report->finish();
}

// The end of the run: output that could not be written is trouble, and says
// so unless the reader of the pipe has gone, which is no one's fault.
int finish(grfdump::Output& out, grfdump::Messages& messages, int status) {
  if (out.flush()) return status;
  if (!host::isBrokenPipe(out.error()))
    messages.say(std::string("write error: ") + host::errorText(out.error()));
  return ExitTrouble;
}

int usageError(grfdump::Messages& messages, const std::string& message) {
  messages.say(message + "\nTry 'grfdump --help'.");
  return ExitTrouble;
}

}  // namespace

int main(int argc, char** argv) {
  host::holdClosedStandardHandles();
  host::failWritesPastTheFileSizeLimit();
  host::endOnInterrupt();
  grfdump::Output out(host::StandardOutput);
  grfdump::Messages messages(out, host::StandardError);

  // The arguments, as UTF-8 text.
  const std::vector<std::string> arguments = host::arguments(argc, argv);

  // The command line: options choose the mode, the rest are files.
  const grfdump::Mode* mode = nullptr;
  std::vector<std::string> files;
  bool options = true;
  for (const std::string& arg : arguments) {
    const bool help =
        arg == "-h" || arg == "--help" || (!host::helpWord().empty() && arg == host::helpWord());
    if (options && help) {
      out.write(usage());
      return finish(out, messages, ExitFine);
    }
    if (!options || arg == "-" || !arg.starts_with("-")) {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
      continue;
    }
    if (arg == "--version") {
      out.write("grfdump (sampler) " GRFDUMP_VERSION "\n");
      return finish(out, messages, ExitFine);
    }
    const grfdump::Mode* chosen = nullptr;
    std::string all;
    for (const grfdump::Mode& m : grfdump::modes()) {
      if (m.option.empty()) continue;
      if (arg == m.option || (!m.alias.empty() && arg == m.alias)) chosen = &m;
      all += (all.empty() ? "" : ", ") + optionName(m);
    }
    if (chosen == nullptr)
      return usageError(messages, "unknown option '" + grfdump::printableName(arg) + "'");
    if (mode != nullptr && mode != chosen)
      return usageError(messages, "one of " + all + " at a time");
    mode = chosen;
  }
  if (mode == nullptr) mode = &grfdump::modes().front();
  if (files.empty()) files.emplace_back("-");
  if (mode->oneFile && files.size() > 1)
    return usageError(messages, std::string(mode->option) + " draws one file at a time");

  // Each input in turn; a bad line of -r ends the run, other trouble only
  // its input's part.
  int status = ExitFine;
  bool headed = false;  // a header has been written
  for (const std::string& file : files) {
    const auto s = open(file, messages);
    if (!s) {
      status = ExitTrouble;
      continue;
    }
    if (mode->headed && files.size() > 1) {
      out.write(headed ? "\n==> " : "==> ");
      out.write(s->name);
      out.write(" <==\n");
      headed = true;
    }
    const grfdump::Report::Verdict v = read(*mode, *s, out, messages);
    close(*s);
    if (out.failed()) break;
    if (v.status > status) status = v.status;
    if (v.endsRun) break;
  }
  return finish(out, messages, status);
}
