// The Windows build of the programs, run under wine: the same behaviour as
// the POSIX build where Windows has it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "tests/support/editor_keys.hpp"
#include "tests/support/program.hpp"
#include "tests/support/terminal.hpp"

namespace {

namespace fs = std::filesystem;
using support::Outcome;
using support::TempDir;

#define SKIP_WITHOUT_WINE()                                                   \
  do {                                                                        \
    if (const auto why = support::windowsUnavailable()) GTEST_SKIP() << *why; \
  } while (false)

const std::string& expected() {
  static const std::string file = support::expectedSampleFile();
  return file;
}

std::string sampleFile(const TempDir& dir) { return support::readFile(dir / "Graphic.GRF"); }

// ----------------------------------------------------------------------------
// The Windows host's tables, through a small program of its own.
// ----------------------------------------------------------------------------

std::string hostCheck(const std::vector<std::string>& arguments) {
  const TempDir dir;
  const Outcome o =
      support::run({.argv =
                        [&] {
                          std::vector<std::string> argv = {support::windowsHostCheckPath()};
                          argv.insert(argv.end(), arguments.begin(), arguments.end());
                          return argv;
                        }(),
                    .windows = true,
                    .directory = dir.path()});
  EXPECT_EQ(o.exitStatus, 0) << o.standardError;
  return o.standardOutput;
}

TEST(WindowsHost, SystemErrorsMapOntoTheProgramsNumbers) {
  SKIP_WITHOUT_WINE();
  struct Case {
    int systemError;
    int ioResult;
  };
  const Case cases[] = {
      {2, 2},     {3, 3},    {4, 4},    {5, 5},      {6, 6},     // as they are
      {112, 101}, {39, 101},                                     // disk full, handle disk full
      {19, 150},  {20, 151}, {21, 152}, {22, 153},   {23, 154},  // device errors, from
      {24, 155},  {25, 156}, {26, 157}, {27, 158},   {28, 159},  // write-protected to
      {29, 160},  {30, 161}, {31, 162},                          // general failure: 131 more
      {0, 162},   {32, 162}, {87, 162}, {1000, 162},             // unknown: general failure
  };
  for (const Case& c : cases)
    EXPECT_EQ(hostCheck({"error", std::to_string(c.systemError)}),
              std::to_string(c.ioResult) + "\r\n")
        << c.systemError;
}

TEST(WindowsHost, CharacterSetsByCodePage) {
  SKIP_WITHOUT_WINE();
  struct Case {
    const char* from;
    const char* to;
    const char* in;   // bytes in hex
    const char* out;  // bytes in hex, or "failed"
  };
  const Case cases[] = {
      {"UTF-8", "CP866", "D0A4D0B0", "94A0"},  // Фа
      {"CP866", "UTF-8", "94A0", "D0A4D0B0"},    {"UTF-8", "KOI8-R", "D0A4", "E6"},
      {"UTF-8", "UTF-32LE", "D0A4", "24040000"}, {"KOI8-R", "UTF-32LE", "E6", "24040000"},
      {"UTF-8", "ISO-8859-1", "D0A4", "failed"},  // no Cyrillic there
      {"UTF-8", "CP866", "FF", "failed"},         // not UTF-8
      {"UTF-8", "no-such-set", "41", "failed"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hostCheck({"convert", c.from, c.to, c.in}), std::string(c.out) + "\r\n")
        << c.from << " -> " << c.to << " " << c.in;
}

// ----------------------------------------------------------------------------
// Without a console: standard error out, standard input in.
// ----------------------------------------------------------------------------

TEST(WindowsProgram, WritesTheSampleFileAndWaitsForALine) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  support::writeFile(dir / "Graphic.GRF", std::string(10000, 'x'));  // longer: truncated first
  const Outcome o = support::run({.windows = true, .directory = dir.path()});
  EXPECT_EQ(o.exitStatus, 0);
  EXPECT_EQ(o.standardOutput, "");
  EXPECT_EQ(o.standardError, "Файл Graphic.GRF заполнен!\n");
  EXPECT_EQ(sampleFile(dir), expected());  // byte for byte
}

TEST(WindowsProgram, EndOfInputEndsTheWaitAndAClosedInputToo) {
  SKIP_WITHOUT_WINE();
  for (const std::optional<std::string>& input :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    const TempDir dir;
    const Outcome o = support::run({.windows = true, .directory = dir.path(), .input = input});
    EXPECT_EQ(o.exitStatus, 0);
    EXPECT_EQ(o.standardError, "Файл Graphic.GRF заполнен!\n");
    EXPECT_EQ(sampleFile(dir), expected());
  }
}

TEST(WindowsProgram, FileFaultsEndWithTheErrorNumberAndTheReport) {
  SKIP_WITHOUT_WINE();
  struct Case {
    const char* name;
    void (*prepare)(const TempDir&);
    bool unprivileged;
    int status;
    const char* report;
    const char* fileAfter;  // nullptr: not looked at
  };
  const Case cases[] = {
      {"a directory in the way", [](const TempDir& d) { fs::create_directory(d / "Graphic.GRF"); },
       false, 5, "Runtime error 005 at 0000:004A.\r\n", nullptr},
      {"a full disk: a link to /dev/full",
       [](const TempDir& d) { fs::create_symlink("/dev/full", d / "Graphic.GRF"); }, false, 101,
       "Runtime error 101 at 0000:009C.\r\n", nullptr},
      // Wine ignores permission bits for root: the read-only file is tried as nobody.
      {"a read-only file",
       [](const TempDir& d) {
         support::writeFile(d / "Graphic.GRF", "old contents");
         fs::permissions(d / "Graphic.GRF",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       true, 5, "Runtime error 005 at 0000:004A.\r\n", "old contents"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    c.prepare(dir);
    const Outcome o =
        support::run({.windows = true, .directory = dir.path(), .unprivileged = c.unprivileged});
    EXPECT_EQ(o.exitStatus, c.status) << c.name << ": " << o.standardError;
    EXPECT_EQ(o.standardOutput, c.report) << c.name;
    EXPECT_EQ(o.standardError, "") << c.name << ": no completion line";
    if (c.fileAfter != nullptr) {
      EXPECT_EQ(sampleFile(dir), c.fileAfter) << c.name;
    }
  }
}

TEST(WindowsProgram, StandardOutputClosedOrFullStillEndsWithTheNumber) {
  SKIP_WITHOUT_WINE();
  for (const char* redirect : {">&-", ">/dev/full"}) {
    const TempDir dir;
    fs::create_directory(dir / "Graphic.GRF");
    std::string command = "exec";
    for (const std::string& word : support::windowsCommand(support::windowsProgramPath()))
      command += " " + word;
    const Outcome o = support::run({.argv = {"sh", "-c", command + " " + redirect},
                                    .directory = dir.path(),
                                    .environment = support::wineEnvironment(false)});
    EXPECT_EQ(o.exitStatus, 5) << redirect << ": " << o.standardError;
  }
}

// ----------------------------------------------------------------------------
// grfdump.exe reads what sampler.exe wrote.
// ----------------------------------------------------------------------------

TEST(WindowsGrfdump, ChecksTheFileOfARun) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  ASSERT_EQ(support::run({.windows = true, .directory = dir.path()}).exitStatus, 0);
  const Outcome check =
      support::run({.argv = {support::windowsGrfdumpPath(), "--check", "Graphic.GRF"},
                    .windows = true,
                    .directory = dir.path()});
  EXPECT_EQ(check.exitStatus, 0) << check.standardError;
  EXPECT_NE(check.standardOutput.find("1260 of 1260 records"), std::string::npos)
      << check.standardOutput;

  support::writeFile(dir / "short.GRF", expected().substr(0, 10));
  const Outcome bad = support::run({.argv = {support::windowsGrfdumpPath(), "short.GRF"},
                                    .windows = true,
                                    .directory = dir.path()});
  EXPECT_EQ(bad.exitStatus, 2);
}

}  // namespace

// ----------------------------------------------------------------------------
// On a console: wine drives a pseudo-terminal as the program's console.
// ----------------------------------------------------------------------------

namespace console_cases {

using support::TerminalSession;

const std::string CompletionLine = "Файл Graphic.GRF заполнен!";

struct Session {
  TempDir dir;
  TerminalSession terminal;
  explicit Session(TerminalSession::Options o = {})
      : terminal([&] {
          o.directory = dir.path();
          o.windows = true;
          return o;
        }()) {}
};

TEST(WindowsConsole, ClearsTheScreenShowsTheLineAndEndsAfterEnter) {
  SKIP_WITHOUT_WINE();
  std::string before;
  for (int r = 0; r < 30; ++r) before += "old text old text old text " + std::to_string(r) + "\r\n";
  before += "\x1b[H";  // wine takes the terminal's cursor to start in the top-left corner
  Session s({.before = before});
  ASSERT_TRUE(s.terminal.waitForPrompt()) << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(0), CompletionLine);
  for (int r = 1; r < 25; ++r) EXPECT_EQ(s.terminal.row(r), "") << "row " << r;
  EXPECT_EQ(s.terminal.cursor().row, 1);
  EXPECT_EQ(s.terminal.cursor().col, 0);
  s.terminal.type("hello\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), "hello");
  EXPECT_EQ(s.terminal.cursor().row, 2);
  EXPECT_EQ(s.terminal.cursor().col, 0);
  EXPECT_EQ(sampleFile(s.dir), expected());
}

TEST(WindowsConsole, LineEditorKeys) {
  SKIP_WITHOUT_WINE();
  for (const support::EditorKeys& c : support::editorKeys()) {
    if (!c.windows) continue;
    Session s;
    support::typeEditorKeys(s.terminal, c);
  }
}

TEST(WindowsConsole, PlainCtrlCIsIgnored) {
  SKIP_WITHOUT_WINE();
  Session s;
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type("a");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "a"; }));
  s.terminal.type("\x03");  // the terminal's interrupt character: Ctrl-C to the program
  // Wine needs its moment with Ctrl-C: a key right behind it comes out garbled.
  s.terminal.waitFor([] { return false; }, std::chrono::milliseconds(300));
  s.terminal.type("b");
  EXPECT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "ab"; })) << s.terminal.row(1);
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
}

TEST(WindowsConsole, TextAttributeIsTheOneUnderTheCursorWithoutBlink) {
  SKIP_WITHOUT_WINE();
  // Yellow on blue, blinking (a bright background on the Windows console).
  Session s({.helper = {"--attribute", "9E"}});
  ASSERT_TRUE(s.terminal.waitForPrompt()) << s.terminal.screen();
  for (const auto& [row, column] : {std::pair{0, 0}, {0, 5}, {0, 30}, {10, 40}}) {
    const VTermScreenCell cell = s.terminal.cell(row, column);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.bg));
    EXPECT_EQ(cell.fg.indexed.idx, 11) << row << "," << column << ": bright yellow";
    EXPECT_EQ(cell.bg.indexed.idx, 4) << row << "," << column << ": blue, not bright blue";
  }
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
}

TEST(WindowsConsole, TypedLineWrapsOnANarrowConsole) {
  SKIP_WITHOUT_WINE();
  Session s({.columns = 20, .rows = 6});
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "олнен!"; }))
      << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(0), "Файл Graphic.GRF зап");
  ASSERT_TRUE(s.terminal.waitFor([&] { return (s.terminal.settings().c_lflag & ECHO) == 0; }));
  s.terminal.type(std::string(45, 'w'));
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(4) == std::string(5, 'w'); }))
      << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(2), std::string(20, 'w'));
  EXPECT_EQ(s.terminal.row(3), std::string(20, 'w'));
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
}

// The console modes before and after the program, as the helper wrote them.
void expectModesPutBack(const TempDir& dir, const char* name) {
  const std::string modes = support::readFile(dir / "modes");
  const auto lineEnd = modes.find('\n');
  ASSERT_NE(lineEnd, std::string::npos) << name << ": " << modes;
  EXPECT_EQ(modes.substr(0, lineEnd + 1), modes.substr(lineEnd + 1)) << name;
}

TEST(WindowsConsole, CtrlBreakEndsWith255) {
  SKIP_WITHOUT_WINE();
  const TempDir out;
  Session s({.standardOutput = out / "stdout",
             .helper = {"--break-when", "break-now", "--modes", "modes"}});
  ASSERT_TRUE(s.terminal.waitForPrompt()) << s.terminal.screen();
  s.terminal.type("abc");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; }));
  support::writeFile(s.dir / "break-now", "");
  EXPECT_EQ(s.terminal.wait(), 255);
  EXPECT_EQ(s.terminal.row(1), "abc^C");
  EXPECT_EQ(s.terminal.cursor().row, 2);
  EXPECT_EQ(support::readFile(out / "stdout"), "");
  expectModesPutBack(s.dir, "break");
}

TEST(WindowsConsole, BreakOnceTheFileIsMadeLetsItBeFinished) {
  SKIP_WITHOUT_WINE();
  // The break comes as soon as the helper sees the sample file: in the
  // sample loop or, on a fast machine, just after it; the end is the same.
  Session s({.helper = {"--break-when", "Graphic.GRF"}});
  EXPECT_EQ(s.terminal.wait(), 255);
  EXPECT_EQ(s.terminal.row(0), CompletionLine);
  EXPECT_EQ(s.terminal.row(1), "^C");
  EXPECT_EQ(sampleFile(s.dir), expected());
}

TEST(WindowsConsole, EveryEndPutsTheConsoleModesBack) {
  SKIP_WITHOUT_WINE();
  struct Case {
    const char* name;
    bool failing;               // a directory in the way of the sample file
    const char* trigger;        // made at the prompt, for the helper to act; nullptr: Enter typed
    std::optional<int> status;  // nullopt: whatever the system ends it with
    const char* report;
  };
  const Case cases[] = {
      {"normal end", false, nullptr, 0, ""},
      {"failure", true, nullptr, 5, "Runtime error 005 at 0000:004A.\r\n"},
      {"divide fault", false, "divide-now", 200, "Runtime error 200 at 0000:0D2A.\r\n"},
      // The system ends the program, with a status of its choosing.
      {"console closed", false, "close-now", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const TempDir out;
    TempDir dir;
    if (c.failing) fs::create_directory(dir / "Graphic.GRF");
    TerminalSession t({.directory = dir.path(),
                       .standardOutput = out / "stdout",
                       .windows = true,
                       .helper = {"--divide-when", "divide-now", "--close-when", "close-now",
                                  "--modes", "modes"}});
    if (!c.failing) {
      ASSERT_TRUE(t.waitForPrompt()) << c.name;
      if (c.trigger != nullptr) {
        support::writeFile(dir / c.trigger, "");
      } else {
        t.type("\r");
      }
    }
    const int status = t.wait();
    EXPECT_NE(status, 128 + SIGKILL) << c.name << ": still running";
    if (c.status) {
      EXPECT_EQ(status, *c.status) << c.name;
    }
    EXPECT_EQ(support::readFile(out / "stdout"), c.report) << c.name;
    expectModesPutBack(dir, c.name);
  }
}

}  // namespace console_cases
