// Running the built program for real: in a temporary directory, with chosen
// input, limits and user, its standard output and error caught in files.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace support {

// The sampler built beside the tests.
std::string programPath();
// The sample file reader built beside the tests.
std::string grfdumpPath();
// The preloadable write stand-in built beside the tests.
std::string shimPath();

using Environment = std::vector<std::pair<std::string, std::string>>;

// The environment that runs a program with the write stand-in preloaded,
// with the stand-in's settings (SHIM_FAIL_AT, SHIM_LOG, ...) added, after
// whatever this process has preloaded itself. The sanitizers are told not to
// insist on being loaded first.
Environment withWriteShim(Environment settings);
// `settings` with every terminal call and screen clear of the program slowed
// down by `us` microseconds (tests/support/slow_terminal.c).
Environment withSlowTerminal(Environment settings, int us);
// `settings` with the program's operator new failing once file `when`
// exists (tests/support/memory_shim.cpp).
Environment withMemoryShim(Environment settings, const std::string& when);
// ASAN_OPTIONS for a child: the ones this process was given, then `more`.
std::pair<std::string, std::string> sanitizerOptions(const std::string& more);

// The Windows build of the two programs, run under wine in a prefix of the
// build tree (one of its own for the unprivileged user).
std::string windowsProgramPath();
std::string windowsGrfdumpPath();
// Why the Windows build cannot be run here (wine or the cross-compiler
// missing); nullopt when it can.
std::optional<std::string> windowsUnavailable();
// The command line that runs Windows program `exe` with `arguments` under
// wine, and the environment wine needs (`unprivileged`: as nobody).
std::vector<std::string> windowsCommand(const std::string& exe,
                                        const std::vector<std::string>& arguments = {});
Environment wineEnvironment(bool unprivileged);
// The helper that starts a Windows program on its own console (built beside it).
std::string windowsHelperPath();
// The program that shows the Windows host's tables (tests/windows/host_check.cpp).
std::string windowsHostCheckPath();
// `path` as the Windows program sees it: on wine's drive Z:, which is /.
std::string windowsPath(const std::filesystem::path& path);

// A fresh directory that anybody may enter, removed with all it holds: in
// TMPDIR, or when the tests run as root and TMPDIR is closed to others, in
// the build tree if others can get through that, else in /tmp.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct Run {
  std::vector<std::string> argv;  // empty: the sampler itself
  bool windows = false;           // the Windows build under wine: argv, if any, runs under wine too
  std::filesystem::path directory;          // its current directory
  std::optional<std::string> input = "\n";  // standard input; nullopt: closed
  int standardInput = -1;  // >= 0: this descriptor is standard input instead (a socket, a pipe)
  std::vector<std::pair<std::string, std::string>> environment;  // added to ours
  std::vector<std::pair<int, rlim_t>> limits;                    // setrlimit before exec
  bool unprivileged = false;                                     // as nobody when we are root
  bool removeDirectoryFirst = false;  // start in a directory that is gone
  std::chrono::seconds timeout{60};   // then killed, with its group
};

struct Outcome {
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
  bool coreDumped = false;  // the signal left a core
  bool timedOut = false;    // killed after the run's time limit
  std::string standardOutput;
  std::string standardError;
};

// Runs it to its end, in a process group and a session of its own (killed
// after the time limit). Whatever it left running in its group is killed then.
Outcome run(const Run& how);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// The 7560 bytes the program must write: record k the correctly rounded sine
// of the six-byte value nearest k / 100, worked out independently.
std::string expectedSampleFile();

}  // namespace support
