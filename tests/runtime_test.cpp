#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "console/console.hpp"
#include "runtime/termination.hpp"
#include "tests/support/program.hpp"
#include "tests/support/scripted_device.hpp"
#include "tests/support/terminal.hpp"

namespace {

using support::TempDir;
using support::TerminalSession;

TEST(Report, ThreeDecimalDigitsAndCapitalHex) {
  struct Case {
    std::uint16_t code;
    runtime::ErrorLocation location;
    const char* line;
  };
  const Case cases[] = {
      {2, {0x0000, 0x004A}, "Runtime error 002 at 0000:004A.\r\n"},
      {5, {0x1234, 0xABCD}, "Runtime error 005 at 1234:ABCD.\r\n"},
      {101, {0x0000, 0x009C}, "Runtime error 101 at 0000:009C.\r\n"},
      {162, {0xFFFF, 0x00F0}, "Runtime error 162 at FFFF:00F0.\r\n"},
      {200, {0x0000, 0x0D2A}, "Runtime error 200 at 0000:0D2A.\r\n"},
  };
  for (const auto& c : cases) {
    char line[runtime::ReportSize];
    const std::size_t n = runtime::formatReport(c.code, c.location, line);
    EXPECT_EQ(std::string(line, n), c.line);
  }
}

TEST(Report, SameFailureSameLocationOtherCheckPointsOtherLocations) {
  const auto failCreate = [] {
    const TempDir dir;
    std::filesystem::create_directory(dir / "Graphic.GRF");
    return support::run({.directory = dir.path()}).standardOutput;
  };
  const std::string create = failCreate();
  EXPECT_EQ(create, failCreate());

  const TempDir dir;
  std::filesystem::create_symlink("/dev/full", dir / "Graphic.GRF");
  const std::string write = support::run({.directory = dir.path()}).standardOutput;
  ASSERT_EQ(write.size(), create.size());
  EXPECT_EQ(write.substr(0, 14), "Runtime error ");
  EXPECT_NE(write.substr(21), create.substr(21));
}

TEST(Report, StandardOutputClosedOrFullStillEndsWithTheNumber) {
  for (const char* redirect : {">&-", ">/dev/full"}) {
    const TempDir dir;
    std::filesystem::create_directory(dir / "Graphic.GRF");
    const auto o =
        support::run({.argv = {"sh", "-c", "exec " + support::programPath() + " " + redirect},
                      .directory = dir.path()});
    EXPECT_EQ(o.exitStatus, 5) << redirect;
  }
}

TEST(Termination, TerminalSettingsComeBackOnEveryEnd) {
  struct Case {
    const char* name;
    bool failing;      // a directory in the way of the sample file
    const char* keys;  // typed at the prompt
    int signal;        // sent at the prompt
    int status;
  };
  const Case cases[] = {
      {"normal end", false, "\r", 0, 0},
      {"failure", true, "", 0, 5},
      {"break", false, "\x03", 0, 255},
      {"SIGTERM during the wait", false, "", SIGTERM, 128 + SIGTERM},
      {"SIGHUP during the wait", false, "", SIGHUP, 128 + SIGHUP},
      {"SIGQUIT during the wait", false, "", SIGQUIT, 128 + SIGQUIT},
      {"SIGINT from outside", false, "", SIGINT, 255},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    if (c.failing) std::filesystem::create_directory(dir / "Graphic.GRF");
    TerminalSession t({.directory = dir.path()});
    if (!c.failing) {
      ASSERT_TRUE(t.waitForPrompt()) << c.name;
      EXPECT_FALSE(support::sameSettings(t.settings(), t.initialSettings())) << c.name << ": raw";
      t.type(c.keys);
      if (c.signal != 0) t.signal(c.signal);
    }
    EXPECT_EQ(t.wait(), c.status) << c.name;
    EXPECT_TRUE(support::sameSettings(t.settings(), t.initialSettings())) << c.name;
  }
}

TEST(Termination, DivideFaultIsRuntimeError200WithItsOwnLocation) {
  const TempDir dir, out;
  TerminalSession t({.directory = dir.path(), .standardOutput = out / "stdout"});
  ASSERT_TRUE(t.waitForPrompt());
  t.signal(SIGFPE);
  EXPECT_EQ(t.wait(), 200);
  EXPECT_EQ(support::readFile(out / "stdout"), "Runtime error 200 at 0000:0D2A.\r\n");
  EXPECT_TRUE(support::sameSettings(t.settings(), t.initialSettings()));
}

TEST(Termination, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  const TempDir dir;
  TerminalSession t({.directory = dir.path()});
  ASSERT_TRUE(t.waitForPrompt());
  t.signal(SIGTSTP);
  EXPECT_TRUE(t.waitFor([&] { return support::sameSettings(t.settings(), t.initialSettings()); }));
  t.signal(SIGCONT);
  EXPECT_TRUE(t.waitFor([&] { return !support::sameSettings(t.settings(), t.initialSettings()); }));
  t.type("ok\r");
  EXPECT_EQ(t.wait(), 0);
  EXPECT_EQ(t.row(1), "ok");
}

TEST(TerminationDeathTest, ASecondWayInWhileEndingEndsWithWhatWasStoredFirst) {
  // A fault while the console shows its last output comes back into the
  // termination; the end must still be the first one's.
  const auto endTwice = [] {
    static support::ScriptedDevice device;
    static const auto encoding = console::utf8Encoding();
    device.afterWrite = [] { runtime::terminate(7, runtime::ErrorLocation{0x0000, 0x0007}); };
    console::install(device, encoding, runtime::terminateOnBreak);
    static constexpr std::uint8_t Pending[] = {'x'};
    console::writeText(Pending);
    runtime::terminate(5, std::nullopt);
  };
  EXPECT_EXIT(endTwice(), testing::ExitedWithCode(5), "");
}

}  // namespace
