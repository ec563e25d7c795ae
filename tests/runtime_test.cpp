#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "runtime/file_errors.hpp"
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

// The program's error numbers for the system's errors: the rows that no
// real fault in the program's tests shows (those show 3, 5, 101, 150, 152,
// 160 and the full disk's short write), and the rule for the rest.
TEST(FileErrors, TheRowsNoRealFaultShows) {
  using runtime::FileCall;
  struct Case {
    int hostError;
    FileCall call;
    host::IoResult number;
  };
  const Case cases[] = {
      {0, FileCall::Write, 0},  // no error is none, on every call
      {0, FileCall::Create, 0},
      {EIO, FileCall::Write, 160},   // a device failing a write is a write fault,
      {EIO, FileCall::Create, 162},  // elsewhere a general failure
      {EIO, FileCall::Close, 162},
      {EMFILE, FileCall::Create, 4},
      {EBADF, FileCall::Close, 6},
      {EDQUOT, FileCall::Write, 101},
      {ENODEV, FileCall::Create, 152},
      {EPIPE, FileCall::Write, 162},  // what the table does not know: never success
      {EPROTO, FileCall::Create, 162},
  };
  for (const auto& c : cases)
    EXPECT_EQ(runtime::fileError(c.hostError, c.call), c.number) << c.hostError;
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

TEST(Termination, EveryEndingSignalPutsTheTerminalBackAndEndsAsTheSignalWould) {
  const int signals[] = {
      SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
      SIGABRT, SIGSEGV, SIGBUS,  SIGILL,  SIGTRAP, SIGSYS,  SIGIO,     SIGPWR,  SIGSTKFLT,
  };
  // A core wherever the signal's default action leaves one here, as it does
  // for a shell that the signal ends in the same place.
  const std::vector<std::pair<int, rlim_t>> cores = {{RLIMIT_CORE, RLIM_INFINITY}};
  const auto shellLeavesACore = [&](int signal) {
    const TempDir dir;
    const support::Outcome o =
        support::run({.argv = {"sh", "-c", "kill -" + std::to_string(signal) + " $$"},
                      .directory = dir.path(),
                      .limits = cores});
    EXPECT_EQ(o.signal, signal) << sigabbrev_np(signal);
    return o.coreDumped;
  };
  // All at once: each waits at its prompt while the others start.
  struct Run {
    TempDir dir;
    TerminalSession terminal;
    explicit Run(const std::vector<std::pair<int, rlim_t>>& limits)
        : terminal({.directory = dir.path(),
                    .environment = {support::sanitizerOptions("disable_coredump=0")},
                    .limits = limits}) {}
  };
  std::vector<std::unique_ptr<Run>> runs;
  for (std::size_t i = 0; i < std::size(signals); ++i) runs.push_back(std::make_unique<Run>(cores));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    TerminalSession& t = runs[i]->terminal;
    const char* name = sigabbrev_np(signals[i]);
    ASSERT_TRUE(t.waitForPrompt()) << name;
    ASSERT_FALSE(support::sameSettings(t.settings(), t.initialSettings())) << name << ": raw";
    t.signal(signals[i]);
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    TerminalSession& t = runs[i]->terminal;
    const char* name = sigabbrev_np(signals[i]);
    EXPECT_EQ(t.wait(), 128 + signals[i]) << name;
    EXPECT_EQ(t.ending().signal, signals[i]) << name << ": ended by the signal itself";
    EXPECT_EQ(t.ending().coreDumped, shellLeavesACore(signals[i])) << name << ": a core";
    EXPECT_TRUE(support::sameSettings(t.settings(), t.initialSettings())) << name;
  }
}

TEST(Termination, SignalsIgnoredAtStartUpStayIgnored) {
  struct Case {
    const char* name;
    int ignored;       // as the shell left it
    const char* keys;  // typed at the prompt
    int signal;        // then sent
  };
  const Case cases[] = {
      {"interrupt key, started in the background", SIGINT, "\x03", 0},
      {"SIGINT from outside, started in the background", SIGINT, "", SIGINT},
      {"SIGHUP under nohup", SIGHUP, "", SIGHUP},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    TerminalSession t({.directory = dir.path(), .ignoredSignals = {c.ignored}});
    ASSERT_TRUE(t.waitForPrompt()) << c.name;
    t.type(c.keys);
    if (c.signal != 0) t.signal(c.signal);
    t.type("ok\r");
    EXPECT_EQ(t.wait(), 0) << c.name;
    EXPECT_EQ(t.row(1), "ok") << c.name;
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
  ASSERT_TRUE(t.stop());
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

namespace {

TEST(Termination, SettingsChangedWhileStoppedAreTheOnesPutBack) {
  const TempDir dir;
  TerminalSession t({.directory = dir.path()});
  ASSERT_TRUE(t.waitForPrompt());
  ASSERT_TRUE(t.stop());
  ASSERT_TRUE(t.waitFor([&] { return support::sameSettings(t.settings(), t.initialSettings()); }));
  termios changed = t.initialSettings();  // stty erase ^H, as the shell does it
  changed.c_cc[VERASE] = 8;
  t.changeSettings(changed);
  t.signal(SIGCONT);
  ASSERT_TRUE(t.waitFor([&] { return !support::sameSettings(t.settings(), changed); }));
  t.type("\r");
  EXPECT_EQ(t.wait(), 0);
  EXPECT_TRUE(support::sameSettings(t.settings(), changed));
}

TEST(Termination, AContinueTakesRawModeAgainAfterTheShellResetTheTerminal) {
  const TempDir dir;
  TerminalSession t({.directory = dir.path()});
  ASSERT_TRUE(t.waitForPrompt());
  // Stopped where it cannot put the terminal back; the shell does, as shells
  // do for every job that stops.
  ASSERT_TRUE(t.stop(SIGSTOP));
  t.changeSettings(t.initialSettings());
  t.signal(SIGCONT);
  ASSERT_TRUE(t.waitFor([&] { return !support::sameSettings(t.settings(), t.initialSettings()); }));
  t.type(
      "ab\x7f"
      "c\r");
  EXPECT_EQ(t.wait(), 0);
  EXPECT_EQ(t.row(1), "ac");
  EXPECT_TRUE(support::sameSettings(t.settings(), t.initialSettings()));
}

TEST(Termination, KeysTypedAfterEnterAreLeftForTheShell) {
  const TempDir dir;
  TerminalSession t({.directory = dir.path()});
  ASSERT_TRUE(t.waitForPrompt());
  t.type("x\rls\r");  // typed together: the program ends before the second line is read
  EXPECT_EQ(t.wait(), 0);
  EXPECT_EQ(t.row(1), "x");
  EXPECT_EQ(t.unreadInput(), "ls\r");
}

TEST(Termination, AContinueDuringTheLastRestoreLeavesTheTerminalRestored) {
  const TempDir dir;
  // The last restore takes a second to return: the continue comes in between.
  TerminalSession t(
      {.directory = dir.path(),
       .environment = support::withWriteShim({{"SHIM_RESTORE_DELAY_US", "1000000"}})});
  ASSERT_TRUE(t.waitForPrompt());
  t.type("\r");
  ASSERT_TRUE(t.waitFor([&] { return support::sameSettings(t.settings(), t.initialSettings()); }));
  t.signal(SIGCONT);
  EXPECT_EQ(t.wait(), 0);
  EXPECT_TRUE(support::sameSettings(t.settings(), t.initialSettings()));
}

TEST(Termination, ASignalInsideTheSwitchToRawModeStillPutsTheTerminalBack) {
  const TempDir dir;
  // The switch to raw mode returns only after a long while: the signal
  // comes once the terminal is raw, before the program knows it.
  TerminalSession t({.directory = dir.path(),
                     .environment = support::withWriteShim({{"SHIM_RAW_DELAY_US", "30000000"}})});
  ASSERT_TRUE(t.waitFor([&] { return (t.settings().c_lflag & ICANON) == 0; }));
  t.signal(SIGTERM);
  EXPECT_EQ(t.wait(), 128 + SIGTERM);
  EXPECT_TRUE(support::sameSettings(t.settings(), t.initialSettings()));
}

TEST(Termination, SettingsChangedWhileStoppedAtStartUpAreTheOnesPutBack) {
  // Started with & from an interactive shell: stopped by SIGTTOU inside the
  // first switch to raw mode; then stty erase ^H and fg.
  const TempDir dir;
  TerminalSession t({.directory = dir.path(), .background = true});
  ASSERT_TRUE(t.waitFor([&] { return t.stopped(); }));
  EXPECT_TRUE(support::sameSettings(t.settings(), t.initialSettings()));
  termios changed = t.initialSettings();
  changed.c_cc[VERASE] = 8;
  t.changeSettings(changed);
  t.bringToForeground();
  ASSERT_TRUE(t.waitForPrompt()) << t.screen();
  EXPECT_EQ(t.settings().c_cc[VERASE], 8) << "raw mode made from the changed settings";
  t.type("ab\x08\r");
  EXPECT_EQ(t.wait(), 0);
  EXPECT_EQ(t.row(1), "a");
  EXPECT_TRUE(support::sameSettings(t.settings(), changed));
}

TEST(Termination, ATerminalTakenAwayIsStillPutBack) {
  // The program in an orphaned process group, as after `sh -c "sampler &"`
  // has ended; the shell takes the terminal back for itself. The program finds out by
  // itself (the shell may read every key first), or from a key typed for
  // the shell, which stays the shell's: its input ends as on a hang-up, and
  // the settings come back.
  struct Case {
    const char* name;
    const char* keys;
  };
  const Case cases[] = {
      {"nothing typed", ""},
      {"a key for the shell", "x"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    TerminalSession t({.directory = dir.path(), .orphaned = true});
    ASSERT_TRUE(t.waitForPrompt()) << c.name;
    const pid_t group = t.foregroundGroup();
    t.takeTerminalAway();
    ASSERT_TRUE(t.waitFor([&] { return t.foregroundGroup() != group; })) << c.name;
    t.type(c.keys);
    EXPECT_EQ(t.wait(), 0) << c.name;
    EXPECT_TRUE(support::sameSettings(t.settings(), t.initialSettings())) << c.name;
    EXPECT_EQ(t.unreadInput(), c.keys) << c.name;
  }
}

TEST(Termination, ATerminalTakenAwayOnceTheScriptHasEndedIsStillPutBack) {
  // `sh -c "sampler &"` typed to an interactive shell: the script runs as a
  // job of the shell and starts the program in the job's group, which is not
  // orphaned while the script lives; the program waits for keys. Then the
  // script ends and the shell takes the terminal back: only the end of its
  // parent tells the program that the terminal may now be taken untold.
  // With a subshell between them, `sh -c "(sampler; echo) &"`, the script
  // is the program's grandparent: its end is not the parent's.
  for (const bool subshell : {false, true}) {
    SCOPED_TRACE(subshell ? "through a subshell" : "the script's child");
    const TempDir dir;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios initial{};
    ::tcgetattr(slave, &initial);
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    support::prepareChildren();
    const pid_t shell = ::fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {  // the session leader, as the interactive shell
      ::close(master);
      if (::login_tty(slave) < 0) ::_exit(125);
      support::registerGroup(::getpid());
      support::closeInheritedDescriptors(report[1]);
      sigset_t go;
      sigemptyset(&go);
      sigaddset(&go, SIGUSR1);
      ::sigprocmask(SIG_BLOCK, &go, nullptr);
      const pid_t script = ::fork();
      if (script == 0) {
        ::setpgid(0, 0);
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        ::signal(SIGTTOU, SIG_DFL);
        const pid_t self = ::getpid();
        const pid_t child = ::fork();
        if (child == 0) {
          ::sigprocmask(SIG_UNBLOCK, &go, nullptr);
          const pid_t program = subshell ? ::fork() : 0;
          if (program == 0) {
            if (::chdir(dir.path().c_str()) < 0) ::_exit(126);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::setenv("TERM", "xterm-256color", 1);
            const std::string path = support::programPath();
            ::execl(path.c_str(), path.c_str(), nullptr);
            ::_exit(127);
          }
          // The subshell: waits for the program and ends with its status.
          const pid_t pids[3] = {self, ::getpid(), program};
          [[maybe_unused]] const auto told = ::write(report[1], pids, sizeof pids);
          int status = 0;
          ::waitpid(program, &status, 0);
          ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
        }
        if (!subshell) {
          const pid_t pids[3] = {self, child, child};
          [[maybe_unused]] const auto told = ::write(report[1], pids, sizeof pids);
        }
        int signal = 0;
        ::sigwait(&go, &signal);  // the script ends when the test says
        ::_exit(0);
      }
      ::setpgid(script, script);
      support::registerGroup(script);
      support::closeKeeper();
      ::waitpid(script, nullptr, 0);
      ::signal(SIGTTOU, SIG_IGN);
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());  // the shell takes the terminal back
      for (;;) ::pause();                      // and keeps it open: no hang-up
    }
    support::Child leader(shell);
    ::close(slave);
    ::close(report[1]);
    // The program, and the process that ends with its status: itself, or
    // the subshell, which comes back here once the script has ended.
    pid_t pids[3] = {-1, -1, -1};
    ASSERT_EQ(::read(report[0], pids, sizeof pids), static_cast<ssize_t>(sizeof pids));
    ::close(report[0]);
    const auto [script, waited, program] = pids;
    // The program waits for keys, the completion line shown.
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto waiting = [&] {
      std::istringstream call(support::readFile("/proc/" + std::to_string(program) + "/syscall"));
      long number = -1;
      return call >> number && number == SYS_poll;
    };
    while (!(shown.find("\x1b[?2004h") != std::string::npos && waiting()) &&
           std::chrono::steady_clock::now() < deadline) {
      char buffer[4096];
      pollfd out{master, POLLIN, 0};
      if (::poll(&out, 1, 20) == 1) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
      }
    }
    ASSERT_TRUE(waiting()) << shown;
    ::kill(script, SIGUSR1);
    // The script's end brings the program back here, where its end is seen.
    int status = -1;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(20)) {
      ended = ::waitpid(waited, &status, WNOHANG) == waited;
      if (!ended) ::poll(nullptr, 0, 20);
    }
    EXPECT_TRUE(ended) << "still waiting on a terminal the shell has taken";
    if (!ended) {
      ::kill(-script, SIGKILL);
      ::waitpid(waited, &status, 0);
      ::waitpid(program, nullptr, 0);  // here once the subshell has ended
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    termios now{};
    ::tcgetattr(master, &now);
    EXPECT_TRUE(support::sameSettings(now, initial));
    ::close(master);
  }
}

TEST(Termination, RawModeClearsParityMarksAndTheRestorePutsThemBack) {
  // KOI8-R, where 0xFF is a letter (hard sign): with PARMRK the terminal
  // would hand it over as FF FF, two letters.
  const TempDir dir;
  TerminalSession t({.directory = dir.path(), .environment = {{"LC_ALL", "ru_RU.KOI8-R"}}});
  ASSERT_TRUE(t.waitFor([&] { return (t.settings().c_lflag & ICANON) == 0; }));
  ASSERT_TRUE(t.waitFor([&] { return t.output().find("\x1b[?2004h") != std::string::npos; }));
  ASSERT_TRUE(t.stop());
  ASSERT_TRUE(t.waitFor([&] { return support::sameSettings(t.settings(), t.initialSettings()); }));
  termios marking = t.initialSettings();  // stty parmrk
  marking.c_iflag |= PARMRK;
  t.changeSettings(marking);
  t.signal(SIGCONT);
  ASSERT_TRUE(t.waitFor([&] { return (t.settings().c_lflag & ICANON) == 0; }));
  EXPECT_EQ(t.settings().c_iflag & PARMRK, 0u);
  const std::size_t before = t.output().size();
  t.type("\xff\r");
  EXPECT_EQ(t.wait(), 0);
  const std::string echoed = t.output().substr(before);
  EXPECT_EQ(std::count(echoed.begin(), echoed.end(), '\xff'), 1) << "the letter once";
  EXPECT_TRUE(support::sameSettings(t.settings(), marking));
}

}  // namespace
