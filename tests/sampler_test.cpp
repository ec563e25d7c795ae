#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "numeric/stored_form.hpp"
#include "runtime/file_errors.hpp"
#include "sampler/sample_file.hpp"
#include "sampler/samples.hpp"
#include "tests/support/program.hpp"

namespace {

namespace fs = std::filesystem;
using support::Outcome;
using support::Run;
using support::TempDir;

// Built on the first call and kept for the whole run, so the reference stays valid in every test
// that takes substrings of it.
const std::string& expected() {
  static const std::string file = support::expectedSampleFile();
  return file;
}

std::string sampleFile(const TempDir& dir) { return support::readFile(dir / "Graphic.GRF"); }

// ----------------------------------------------------------------------------
// The sample file operations.
// ----------------------------------------------------------------------------

TEST(SampleFile, ModeChecks) {
  sampler::FileVariable file;
  const std::uint8_t record[6] = {};
  EXPECT_EQ(sampler::write(file, record), runtime::error::FileNotOpen);
  EXPECT_EQ(sampler::close(file), runtime::error::FileNotOpen);

  const TempDir dir;
  sampler::bind(file, (dir / "f").string());
  EXPECT_EQ(file.mode, sampler::FileVariable::Mode::Closed);
  EXPECT_EQ(sampler::write(file, record), runtime::error::FileNotOpen);
  ASSERT_EQ(sampler::create(file, 6), 0);
  ASSERT_EQ(sampler::create(file, 6), 0);  // open: closed first, truncated again
  EXPECT_EQ(sampler::write(file, record), 0);
  EXPECT_EQ(sampler::close(file), 0);
  EXPECT_EQ(sampler::close(file), runtime::error::FileNotOpen);
  EXPECT_EQ(fs::file_size(dir / "f"), 6u);
}

TEST(SampleFile, NameIsCutTo79Characters) {
  sampler::FileVariable file;
  sampler::bind(file, std::string(100, 'n'));
  // Building the string from the pointer reads up to the first NUL, so this checks the terminator
  // after character 79 as well as the cut.
  EXPECT_EQ(std::string(file.name.data()), std::string(79, 'n'));
}

TEST(SampleFile, StandardHandlesStayOpenAndAFailedCloseStillCloses) {
  sampler::FileVariable file;
  const TempDir dir;
  sampler::bind(file, (dir / "f").string());
  ASSERT_EQ(sampler::create(file, 6), 0);
  ::close(file.handle);
  file.handle = STDOUT_FILENO;  // as if the file were standard output
  EXPECT_EQ(sampler::close(file), 0);
  // F_GETFD gives -1 for a descriptor that is closed, so any other result shows that handle 1
  // outlived the close. The test runner still needs it for its own output.
  EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1);

  sampler::bind(file, (dir / "f").string());
  ASSERT_EQ(sampler::create(file, 6), 0);
  ::close(file.handle);  // the handle goes away behind the file's back
  // Nothing may open a descriptor between the raw close and this call: the number would be reused
  // and the close would succeed.
  EXPECT_EQ(sampler::close(file), 6);
  EXPECT_EQ(file.mode, sampler::FileVariable::Mode::Closed);
}

// ----------------------------------------------------------------------------
// The built program: normal runs.
// ----------------------------------------------------------------------------

TEST(Program, WritesTheSampleFileAndWaitsForALine) {
  const TempDir dir;
  support::writeFile(dir / "Graphic.GRF", std::string(10000, 'x'));  // longer: truncated first
  const Outcome first = support::run({.directory = dir.path()});
  EXPECT_EQ(first.exitStatus, 0);
  EXPECT_EQ(first.standardOutput, "");
  EXPECT_EQ(first.standardError, "Файл Graphic.GRF заполнен!\n");
  const std::string file = sampleFile(dir);
  // 1260 records of 6 bytes make 7560. Without truncation the last 2440 of the 10000 filler bytes
  // would still be there.
  ASSERT_EQ(file.size(), 7560u);
  // Records count from 1, so record k starts at byte 6 * (k - 1); the last one covers bytes 7554
  // to 7559. Comparing them singly names the first wrong record.
  for (std::size_t k = 1; k <= 1260; ++k)
    ASSERT_EQ(file.substr(6 * (k - 1), 6), expected().substr(6 * (k - 1), 6)) << "record " << k;

  const Outcome second = support::run({.directory = dir.path()});
  EXPECT_EQ(second.exitStatus, 0);
  EXPECT_EQ(sampleFile(dir), file);
}

TEST(Program, RecordsMatchTheSampleStepOfTheLibrary) {
  // Runs no program: it compares the library's values, in stored form, with the same expected
  // bytes the program's file is held to.
  for (std::int16_t k = 1; k <= sampler::SampleCount; ++k) {
    const auto bytes = numeric::toBytes(sampler::sample(k).value);
    ASSERT_EQ(std::string(bytes.begin(), bytes.end()),
              expected().substr(6 * static_cast<std::size_t>(k - 1), 6))
        << k;
  }
}

TEST(Program, MakesExactly1260WritesOfOneRecordInAscendingOrder) {
  const TempDir dir;
  const Outcome o = support::run(
      {.directory = dir.path(),
       .environment = support::withWriteShim({{"SHIM_LOG", (dir / "writes").string()}})});
  ASSERT_EQ(o.exitStatus, 0) << o.standardError;
  std::istringstream log(support::readFile(dir / "writes"));
  std::string line;
  std::size_t k = 0;
  while (std::getline(log, line)) {
    ++k;
    // Each log line must hold the write's length and the value in hex. For the third line the
    // record is bytes 12 to 17 of the expected file, so a swapped or merged write shows up here.
    numeric::SixByteReal::Bytes record{};
    std::memcpy(record.data(), expected().data() + record.size() * (k - 1), record.size());
    ASSERT_EQ(line, std::to_string(record.size()) + ' ' + numeric::hex(numeric::fromBytes(record)))
        << "write " << k;
  }
  // The loop stops where the log stops, so only this count catches a program that wrote too few
  // records.
  EXPECT_EQ(k, 1260u);
}

TEST(Program, EndOfInputEndsTheWaitAndAClosedInputToo) {
  // An empty string and an empty optional are different cases: input that ends at once, and no
  // input at all.
  for (const std::optional<std::string>& input :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    const TempDir dir;
    const Outcome o = support::run({.directory = dir.path(), .input = input});
    EXPECT_EQ(o.exitStatus, 0);
    EXPECT_EQ(o.standardError, "Файл Graphic.GRF заполнен!\n");
    EXPECT_EQ(fs::file_size(dir / "Graphic.GRF"), 7560u);
  }
}

TEST(Program, WithoutATerminalTheLineIsInTheLocalesEncoding) {
  struct Case {
    const char* lang;  // none of them installed but C.UTF-8
    const char* line;
  };
  const Case cases[] = {
      {"ru_RU.KOI8-R", "\xE6\xC1\xCA\xCC Graphic.GRF \xDA\xC1\xD0\xCF\xCC\xCE\xC5\xCE!\n"},
      {"ru_RU.CP866", "\x94\xA0\xA9\xAB Graphic.GRF \xA7\xA0\xAF\xAE\xAB\xAD\xA5\xAD!\n"},
      {"C.UTF-8", "Файл Graphic.GRF заполнен!\n"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    // LC_ALL and LC_CTYPE take precedence over LANG, so both are overridden to let the case's LANG
    // decide.
    const Outcome o =
        support::run({.directory = dir.path(),
                      .environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", c.lang}}});
    EXPECT_EQ(o.exitStatus, 0) << c.lang;
    EXPECT_EQ(o.standardError, c.line) << c.lang;
  }
}

TEST(Program, BreakWithoutATerminal) {
  const TempDir dir;
  // Standard input that never ends; the interrupt comes once the completion
  // line is out, while the program waits.
  const std::string script =
      "mkfifo in || exit 1; "
      "(until grep -qs '!' err; do sleep 0.01; done; kill -INT $$) & "
      "exec " +
      support::programPath() + " 0<>in 2>err";
  // The background loop signals $$, which is the shell's own process id even inside a subshell,
  // and exec keeps that id for the program. Opening the FIFO with 0<> does not block, and since
  // the program then holds a write end itself, its input never ends.
  const Outcome o = support::run({.argv = {"sh", "-c", script}, .directory = dir.path()});
  EXPECT_EQ(o.exitStatus, 255);
  EXPECT_EQ(o.standardOutput, "");
  EXPECT_EQ(support::readFile(dir / "err"), "Файл Graphic.GRF заполнен!\n^C\n");
}

TEST(Program, SurvivesAnInterruptedWrite) {
  const TempDir dir;
  const Outcome o = support::run(
      {.directory = dir.path(), .environment = support::withWriteShim({{"SHIM_EINTR_AT", "100"}})});
  EXPECT_EQ(o.exitStatus, 0);
  // A record lost or written twice around the interruption would shift everything after it, so the
  // whole file is compared.
  EXPECT_EQ(sampleFile(dir), expected());
}

// ----------------------------------------------------------------------------
// The built program: real faults end it with the error number.
// ----------------------------------------------------------------------------

struct Fault {
  const char* name;
  int status;
  std::size_t bytesKept;  // the sample file afterwards, as a prefix of the expected one
};

// The comparison with the prefix is exact, so a file that kept too much fails just like one that
// kept too little. The report on standard output is left to the callers.
void expectFailure(const Outcome& o, const Fault& f, const TempDir& dir) {
  EXPECT_EQ(o.exitStatus, f.status) << f.name << ": " << o.standardError;
  EXPECT_EQ(o.standardError, "") << f.name << ": no completion line";
  const std::string file = sampleFile(dir);
  EXPECT_EQ(file, expected().substr(0, f.bytesKept)) << f.name;
}

TEST(Program, ReadOnlyFileIsAccessDeniedAndLeftUnchanged) {
  const TempDir dir;
  support::writeFile(dir / "Graphic.GRF", "old contents");
  fs::permissions(dir / "Graphic.GRF",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Permission bits do not stop root, so the program has to run unprivileged for the read-only
  // file to refuse it.
  const Outcome o = support::run({.directory = dir.path(), .unprivileged = true});
  EXPECT_EQ(o.exitStatus, 5);
  EXPECT_EQ(o.standardOutput, "Runtime error 005 at 0000:004A.\r\n");
  EXPECT_EQ(sampleFile(dir), "old contents");
}

TEST(Program, FileFaults) {
  {
    const TempDir dir;
    fs::create_directory(dir / "Graphic.GRF");
    const Outcome o = support::run({.directory = dir.path()});
    EXPECT_EQ(o.exitStatus, 5) << "a directory in the way";
    EXPECT_EQ(o.standardOutput, "Runtime error 005 at 0000:004A.\r\n");
  }
  {
    const TempDir dir;
    fs::create_directory(dir / "gone");
    const Outcome o = support::run({.directory = dir / "gone", .removeDirectoryFirst = true});
    EXPECT_EQ(o.exitStatus, 3) << "the current directory was removed";
    EXPECT_EQ(o.standardOutput, "Runtime error 003 at 0000:004A.\r\n");
  }
}

TEST(Program, FullDeviceAndFileSizeLimitKeepWhatWasStored) {
  {
    const TempDir dir;
    fs::create_symlink("/dev/full", dir / "Graphic.GRF");
    const Outcome o = support::run({.directory = dir.path()});
    EXPECT_EQ(o.exitStatus, 101) << "a full device";
    EXPECT_EQ(o.standardOutput, "Runtime error 101 at 0000:009C.\r\n");
  }
  {
    // 1000 bytes: 166 records and 4 bytes of the 167th.
    const TempDir dir;
    const Outcome o = support::run({.directory = dir.path(), .limits = {{RLIMIT_FSIZE, 1000}}});
    expectFailure(o, {"file-size limit", 101, 1000}, dir);
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.standardOutput, "Runtime error 101 at 0000:009C.\r\n");
  }
  {
    // A write that stores part of its record and says nothing is wrong: the
    // program stops there, the part kept, rather than writing on after it.
    const TempDir dir;
    const Outcome o = support::run(
        {.directory = dir.path(), .environment = support::withWriteShim({{"SHIM_SHORT", "4"}})});
    expectFailure(o, {"a short write", 101, 4}, dir);
    EXPECT_EQ(o.standardOutput, "Runtime error 101 at 0000:009C.\r\n");
  }
}

TEST(Program, DeviceErrorsOnAChosenWrite) {
  struct Case {
    const char* errnoValue;
    int status;
  };
  for (const Case& c : {Case{"5", 160}, Case{"28", 101}, Case{"30", 150},
                        Case{"6", 152}}) {  // EIO ENOSPC EROFS ENXIO
    const TempDir dir;
    const Outcome o = support::run({.directory = dir.path(),
                                    .environment = support::withWriteShim(
                                        {{"SHIM_FAIL_AT", "10"}, {"SHIM_ERRNO", c.errnoValue}})});
    // With the tenth write failing, nine records of 6 bytes remain: 54 bytes.
    expectFailure(o, {c.errnoValue, c.status, 54}, dir);
  }
}

TEST(Program, ReadOnlyFileSystemIsAWriteProtectedDisk) {
  const TempDir dir;
  // A read-only mount needs a mount namespace of our own; unshare makes one
  // as any user where the kernel allows it. A user namespace may not remount
  // a file system read-only, but may mount one so from the start.
  const Outcome probe = support::run({.argv = {"unshare", "-rm", "true"}, .directory = dir.path()});
  // A kernel or container that refuses namespaces says nothing about the program, so the test is
  // skipped there, not failed.
  if (probe.exitStatus != 0)
    GTEST_SKIP() << "no user and mount namespaces here (unshare -rm: status " << probe.exitStatus
                 << "): " << probe.standardError;
  const std::string script =
      "mkdir -p ro && mount -t tmpfs -o ro none ro && cd ro && exec " + support::programPath();
  // The mount lives in the namespace unshare creates and goes away with it, so the temporary
  // directory can be removed afterwards.
  const Outcome o =
      support::run({.argv = {"unshare", "-rm", "sh", "-c", script}, .directory = dir.path()});
  EXPECT_EQ(o.exitStatus, 150) << o.standardError;
  EXPECT_EQ(o.standardOutput, "Runtime error 150 at 0000:004A.\r\n");
}

// ----------------------------------------------------------------------------
// Other ends that misbehave: a full non-blocking pipe, a FIFO.
// ----------------------------------------------------------------------------

// The program started without a terminal in `dir`, its standard handles the
// ones given; ended (killed) when the test's object goes.
struct Started {
  // Holds -1 when there is no child left to reap. Whoever reaps it must reset this, or the
  // destructor would signal an id that may since belong to another process.
  pid_t pid = -1;
  Started(const TempDir& dir, int in, int out, int err) {
    pid = ::fork();
    // The child leaves this block only through exec or _exit, so it never runs test code or the
    // parent's exit handlers. setsid detaches it from the controlling terminal, and dup2 clears
    // close-on-exec on the copies, so just handles 0 to 2 survive of those opened with O_CLOEXEC.
    if (pid == 0) {
      ::setsid();
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (::chdir(dir.path().c_str()) < 0) ::_exit(126);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      const std::string program = support::programPath();
      ::execl(program.c_str(), program.c_str(), nullptr);
      ::_exit(127);
    }
  }
  ~Started() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // The exit status, -1 for a signal or after 60 s.
  int wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      // The pid is kept on a timeout, so the destructor still kills and reaps the child.
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A copy would make two owners kill and reap the same child.
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
};

// All that comes from `fd` until its end.
std::string drain(int fd) {
  std::string got;
  char buffer[4096];
  // A pipe ends only when every write end is closed, so the caller must close its own first. A
  // read error also stops the loop, including EAGAIN on a non-blocking descriptor.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

// Waits until the program has ended (its status) or sleeps in the kernel
// function `waitingIn` (nullopt), whichever comes first.
std::optional<int> endedOrWaiting(Started& program, std::string_view waitingIn) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string wchan = "/proc/" + std::to_string(program.pid) + "/wchan";
  for (;;) {
    int s = 0;
    if (::waitpid(program.pid, &s, WNOHANG) == program.pid) {
      program.pid = -1;
      return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }
    // The name is searched as a substring, so "poll" matches longer kernel function names. Running
    // out of time gives nullopt too, so nullopt alone does not prove that the program is waiting.
    if (support::readFile(wchan).find(waitingIn) != std::string::npos ||
        std::chrono::steady_clock::now() > deadline)
      return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(Program, ANonBlockingFullOutputIsWaitedOn) {
  // Left non-blocking by a program sharing it, and full: the report line on
  // standard output, or the completion line on standard error, comes once
  // the reader takes the rest.
  struct Case {
    const char* name;
    bool failing;  // a directory in the way of the sample file
    int stream;    // the one that is full
    std::string last;
    int status;
  };
  const Case cases[] = {
      {"the report", true, 1, "Runtime error 005 at 0000:004A.\r\n", 5},
      {"the completion line", false, 2, "Файл Graphic.GRF заполнен!\n", 0},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    if (c.failing) fs::create_directory(dir / "Graphic.GRF");
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
    std::size_t filled = 0;
    const std::string filler(4096, 'f');
    // Writes until the pipe refuses more. Chunks of 4096 bytes go into a pipe whole or not at all,
    // so the count is exact: 16 chunks for a pipe of 64 KiB.
    for (ssize_t n; (n = ::write(pipe[1], filler.data(), filler.size())) > 0;)
      filled += static_cast<std::size_t>(n);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    Started program(dir, null, c.stream == 1 ? pipe[1] : null, c.stream == 2 ? pipe[1] : null);
    ::close(pipe[1]);
    ::close(null);
    // The reader comes back only once the program has ended or waits.
    const std::optional<int> ended = endedOrWaiting(program, "poll");
    // Draining must come before waiting for the exit, since the program cannot finish until there
    // is room. It ends because the parent's write end is already closed.
    const std::string got = drain(pipe[0]);
    ::close(pipe[0]);
    // Once endedOrWaiting has reaped the child its pid is -1, and wait() would then ask for any
    // child, so it is called only without a status.
    EXPECT_EQ(ended ? *ended : program.wait(), c.status) << c.name;
    ASSERT_GE(got.size(), filled) << c.name;
    // Past the filler there must be exactly the one line, neither cut nor repeated by the retries.
    EXPECT_EQ(got.substr(filled), c.last) << c.name;
  }
}

TEST(Program, AFifoAsTheSampleFileGetsTheDataToItsReader) {
  const TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "Graphic.GRF").c_str(), 0600), 0);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  Started program(dir, null, null, null);
  ::close(null);
  // The reader comes late: only once the program has ended or waits for it.
  const std::optional<int> ended = endedOrWaiting(program, "wait_for_partner");
  EXPECT_FALSE(ended) << "ended without waiting for a reader";
  // Opening without blocking returns even if the program has already gone and no writer is left.
  // Blocking mode is restored before draining, or a momentarily empty FIFO would look like the end
  // of the data.
  const int reader = ::open((dir / "Graphic.GRF").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETFL, 0);
  const std::string got = drain(reader);
  ::close(reader);
  EXPECT_EQ(got, expected());
  if (!ended) {
    EXPECT_EQ(program.wait(), 0);
  }
}

}  // namespace
