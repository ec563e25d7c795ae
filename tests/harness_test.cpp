// The test harness itself: what a test starts ends with it, however it ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "tests/support/program.hpp"
#include "tests/support/terminal.hpp"

namespace {

using support::TempDir;

// Process `pid` has ended (a zombie has ended too).
bool gone(pid_t pid) {
  const std::string stat = support::readFile("/proc/" + std::to_string(pid) + "/stat");
  const auto end = stat.rfind(')');
  return end == std::string::npos || stat.substr(end + 2, 1) == "Z";
}

// Waits until `pid` has gone, for at most 20 s.
bool awaitGone(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!gone(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::poll(nullptr, 0, 20);
  }
  return true;
}

// The pid a shell wrote to `file`, once it has.
pid_t pidIn(const std::filesystem::path& file) {
  const std::string text = support::readFile(file);
  return text.empty() ? -1 : std::stoi(text);
}

TEST(Harness, ARunEndsWhatItLeftRunningInItsGroup) {
  struct Case {
    const char* name;
    const char* script;  // leaves a sleep behind, its pid in the file `left`
    bool timedOut;
  };
  const Case cases[] = {
      {"at its end", "sleep 600 & echo $! > left; exit 0", false},
      {"after its time limit", "sleep 600 & echo $! > left; wait", true},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    const support::Outcome o = support::run({.argv = {"sh", "-c", c.script},
                                             .directory = dir.path(),
                                             .timeout = std::chrono::seconds(1)});
    EXPECT_EQ(o.timedOut, c.timedOut) << c.name;
    const pid_t left = pidIn(dir / "left");
    ASSERT_GT(left, 0) << c.name;
    EXPECT_TRUE(awaitGone(left)) << c.name;  // killed: gone in a moment
  }
}

TEST(Harness, ASessionDroppedWithoutAWaitEndsTheProgram) {
  pid_t program = -1;
  {
    const TempDir dir;
    // A program that would run on for twenty minutes, deaf to a hang-up.
    support::TerminalSession t(
        {.directory = dir.path(),
         .environment = support::withWriteShim({{"SHIM_DELAY_US", "1000000"}}),
         .ignoredSignals = {SIGHUP}});
    ASSERT_TRUE(t.waitFor([&] { return std::filesystem::exists(dir / "Graphic.GRF"); }));
    program = t.program();
  }
  EXPECT_TRUE(gone(program));  // reaped by then
}

// Not run by itself: the test program that the next test starts and kills.
TEST(Harness, DISABLED_StartsASleepAndWaits) {
  const char* dir = std::getenv("HARNESS_DIR");
  ASSERT_NE(dir, nullptr);
  support::run({.argv = {"sh", "-c", "sleep 600 & echo $! > left; wait"}, .directory = dir});
}

TEST(Harness, WhatAKilledTestProgramLeftIsEnded) {
  const TempDir dir;
  const pid_t test = ::fork();
  if (test == 0) {
    ::setenv("HARNESS_DIR", dir.path().c_str(), 1);
    ::execl("/proc/self/exe", "harness_test", "--gtest_also_run_disabled_tests",
            "--gtest_filter=Harness.DISABLED_StartsASleepAndWaits", nullptr);
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pidIn(dir / "left") <= 0 && std::chrono::steady_clock::now() < deadline)
    ::poll(nullptr, 0, 20);
  const pid_t left = pidIn(dir / "left");
  ::kill(test, SIGKILL);  // as CTest does after its time limit, or the kernel when memory runs out
  ::waitpid(test, nullptr, 0);
  ASSERT_GT(left, 0);
  EXPECT_TRUE(awaitGone(left));
}

// A run as another user starts its program wherever the program lies: from
// a directory closed to others (a build tree under /root, mode 0700) it
// starts a copy that the user can reach, the copy of that very program
// when another one of the same name was copied before.
TEST(Harness, ARunAsNobodyStartsAProgramInADirectoryClosedToOthers) {
  if (::geteuid() != 0) GTEST_SKIP() << "the tests run as nobody only when they run as root";
  const TempDir dir;
  const std::filesystem::path closed = dir / "closed";
  for (const char* sub : {"", "one", "two"}) std::filesystem::create_directory(closed / sub);
  std::filesystem::permissions(closed, std::filesystem::perms::owner_all);
  std::filesystem::copy_file("/usr/bin/id", closed / "one" / "id");
  std::filesystem::copy_file("/usr/bin/echo", closed / "two" / "id");
  const auto asNobody = [&](const char* sub) {
    return support::run({.argv = {(closed / sub / "id").string(), "-u"},
                         .directory = dir.path(),
                         .unprivileged = true});
  };
  const support::Outcome id = asNobody("one");
  EXPECT_EQ(id.exitStatus, 0) << id.standardError;
  EXPECT_EQ(id.standardOutput, "65534\n");
  const support::Outcome echo = asNobody("two");
  EXPECT_EQ(echo.exitStatus, 0) << echo.standardError;
  EXPECT_EQ(echo.standardOutput, "-u\n") << "the other program of the same name";
}

}  // namespace
