// The Windows build of the programs, run under wine: the same behaviour as
// the POSIX build where Windows has it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "tests/console_hosts.hpp"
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
      {2, 2},     {3, 3},    {4, 4},    {5, 5},      {6, 6},  // as they are
      {112, 101}, {39, 101},                                  // disk full, handle disk full
      {19, 150},  {21, 152}, {29, 160}, {31, 162},            // device errors: 131 more
      {0, 162},   {32, 162}, {87, 162}, {1000, 162},          // unknown: general failure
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
// On a console: wine drives a pseudo-terminal as the program's console. What
// every host's program does there is in console_hosts_test.cpp; here what
// only the Windows program does.
// ----------------------------------------------------------------------------

namespace console_hosts {
INSTANTIATE_TEST_SUITE_P(, ConsoleHosts, testing::Values(&windowsHost()), hostName);
}  // namespace console_hosts

namespace console_cases {

using console_hosts::expectModesPutBack;
using support::TerminalSession;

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
