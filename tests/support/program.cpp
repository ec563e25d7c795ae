#include "tests/support/program.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "tests/six_byte_oracle.hpp"
#include "tests/support/children.hpp"

namespace support {

std::string programPath() { return SAMPLER_BIN; }
std::string shimPath() { return WRITE_SHIM; }
std::string grfdumpPath() { return GRFDUMP_BIN; }
std::string windowsProgramPath() { return WINDOWS_BIN "/sampler.exe"; }
std::string windowsGrfdumpPath() { return WINDOWS_BIN "/grfdump.exe"; }
std::string windowsHelperPath() { return WINDOWS_BIN "/console_helper.exe"; }
std::string windowsHostCheckPath() { return WINDOWS_BIN "/host_check.exe"; }

// Made absolute first, since the drive stands for the root: /tmp/a becomes Z:\tmp\a.
std::string windowsPath(const std::filesystem::path& path) {
  std::string s = "Z:" + std::filesystem::absolute(path).string();
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

std::optional<std::string> windowsUnavailable() {
  if (std::string_view(WINE).empty())
    return "wine is not installed (Debian: wine, wine64): the Windows program is not run";
  if (!std::filesystem::exists(windowsProgramPath()))
    return "the Windows program was not built (Debian: g++-mingw-w64-x86-64-posix)";
  return std::nullopt;
}

// Wine runs without TMPDIR: wine 10 aborts whenever it is set.
std::vector<std::string> windowsCommand(const std::string& exe,
                                        const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"/usr/bin/env", "-u", "TMPDIR", WINE, exe};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

std::vector<std::pair<std::string, std::string>> wineEnvironment(bool unprivileged) {
  // As tests/windows_prefix.sh made the prefixes and started their servers:
  // no menu builder, which would write into HOME, and an XDG_RUNTIME_DIR of
  // the build tree's, where wine looks for a display server. File names
  // pass to wine in UTF-8 whatever locale the tests were started in.
  Environment environment = {
      {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "winemenubuilder.exe=d"}, {"LC_ALL", "C.UTF-8"}};
  // Wine takes a prefix only from its owner: nobody has one of its own, and
  // a home of its own. Where nobody cannot get through the build tree, the
  // two are links to a place where it can, and nobody is given that place.
  if (unprivileged && ::geteuid() == 0) {
    const auto target = [](const std::string& link) {
      std::error_code missing;
      const std::filesystem::path resolved = std::filesystem::canonical(link, missing);
      return missing ? link : resolved.string();
    };
    const std::string home = target(WINE_PREFIX "-nobody-home");
    environment.insert(
        environment.end(),
        {{"WINEPREFIX", target(WINE_PREFIX "-nobody")}, {"HOME", home}, {"XDG_RUNTIME_DIR", home}});
    return environment;
  }
  environment.insert(environment.end(),
                     {{"WINEPREFIX", WINE_PREFIX}, {"XDG_RUNTIME_DIR", WINE_PREFIX "-runtime"}});
  return environment;
}

std::pair<std::string, std::string> sanitizerOptions(const std::string& more) {
  const char* given = std::getenv("ASAN_OPTIONS");
  // `more` comes last, so it wins where both set the same option.
  return {"ASAN_OPTIONS", (given != nullptr ? std::string(given) + ":" : "") + more};
}

Environment withWriteShim(Environment settings) {
  const char* preloaded = std::getenv("LD_PRELOAD");
  // Put in front because execChild() sets the variables in order: a caller's own LD_PRELOAD or
  // ASAN_OPTIONS comes later and replaces these.
  settings.insert(
      settings.begin(),
      {{"LD_PRELOAD", (preloaded != nullptr ? std::string(preloaded) + " " : "") + shimPath()},
       sanitizerOptions("verify_asan_link_order=0")});
  return settings;
}

Environment withSlowTerminal(Environment settings, int us) {
  const char* preloaded = std::getenv("LD_PRELOAD");
  settings.insert(
      settings.begin(),
      {{"LD_PRELOAD", (preloaded != nullptr ? std::string(preloaded) + " " : "") + SLOW_TERMINAL},
       {"SLOW_TERMINAL_US", std::to_string(us)},
       sanitizerOptions("verify_asan_link_order=0")});
  return settings;
}

Environment withMemoryShim(Environment settings, const std::string& when) {
  const char* preloaded = std::getenv("LD_PRELOAD");
  settings.insert(
      settings.begin(),
      {{"LD_PRELOAD", (preloaded != nullptr ? std::string(preloaded) + " " : "") + MEMORY_SHIM},
       {"MEMORY_SHIM_FAIL_WHEN", when},
       sanitizerOptions("verify_asan_link_order=0")});
  return settings;
}

namespace {

// Every directory from `path` up to the root lets others through.
bool othersPassThrough(const std::filesystem::path& path) {
  for (std::filesystem::path p = std::filesystem::absolute(path);; p = p.parent_path()) {
    struct stat s{};
    if (::stat(p.c_str(), &s) < 0 || (s.st_mode & S_IXOTH) == 0) return false;
    if (p == p.root_path()) return true;
  }
}

// Where the temporary directories go: TMPDIR, unless the tests run as root
// and others cannot get through it (a private TMPDIR); the runs as nobody
// could not enter them there. Then the build tree, if they can get through
// that, else /tmp.
const std::filesystem::path& temporaryRoot() {
  static const std::filesystem::path root = [] {
    std::filesystem::path usual = std::filesystem::temp_directory_path();
    if (::geteuid() != 0 || othersPassThrough(usual)) return usual;
    std::filesystem::path own = TEST_TEMPORARY;
    if (othersPassThrough(own.parent_path())) {
      std::filesystem::create_directories(own);
      std::filesystem::permissions(own, std::filesystem::perms::owner_all |
                                            std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_exec);
      return own;
    }
    return std::filesystem::path("/tmp");
  }();
  return root;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (temporaryRoot() / "sampler-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::permissions(path_, std::filesystem::perms::all);  // nobody may write here too
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may leave directories closed even to their owner. Each is opened before the iterator
  // descends into it on its next step, so that remove_all can empty it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// Reads to the end without asking for the size, so it also works on /proc files. A file that
// cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file on
  // return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

namespace {

// `program` where nobody can start it: itself if others may pass through
// its directory, else a copy in a directory of this test program's own
// that they may (a build tree under /root, mode 0700, is closed to them),
// made before the fork, removed when the test program ends.
std::string reachableByOthers(const std::string& program) {
  if (program.find('/') == std::string::npos) return program;  // found on the PATH
  const std::filesystem::path path = std::filesystem::absolute(program);
  if (othersPassThrough(path.parent_path())) return program;
  // Each copy in a directory of its own: two programs may share a name.
  static const TempDir copies;
  static std::map<std::filesystem::path, std::filesystem::path> copied;
  constexpr auto othersReadAndRun =
      std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
      std::filesystem::perms::others_exec;
  auto [entry, first] = copied.try_emplace(path);
  if (first) {
    const std::filesystem::path directory = copies / std::to_string(copied.size());
    std::filesystem::create_directory(directory);
    std::filesystem::permissions(directory, othersReadAndRun);
    entry->second = directory / path.filename();
    std::filesystem::copy_file(path, entry->second);
    std::filesystem::permissions(entry->second, othersReadAndRun);
  }
  return entry->second.string();
}

// The command line of a run, before the fork: what it starts, and under
// wine what wine starts, where its user can reach it.
std::vector<std::string> commandLine(const Run& how) {
  const bool asNobody = how.unprivileged && ::geteuid() == 0;
  const auto reachable = [&](const std::string& program) {
    return asNobody ? reachableByOthers(program) : program;
  };
  if (how.windows) {
    if (how.argv.empty()) return windowsCommand(reachable(windowsProgramPath()));
    return windowsCommand(reachable(how.argv[0]), {how.argv.begin() + 1, how.argv.end()});
  }
  std::vector<std::string> argv = how.argv.empty() ? std::vector{programPath()} : how.argv;
  argv[0] = reachable(argv[0]);
  return argv;
}

[[noreturn]] void execChild(const Run& how, std::vector<std::string> argv, int in, int out,
                            int err) {
  if (in >= 0) {
    ::dup2(in, STDIN_FILENO);
  } else {
    ::close(STDIN_FILENO);
  }
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  if (::chdir(how.directory.c_str()) < 0) ::_exit(126);
  if (how.removeDirectoryFirst && ::rmdir(how.directory.c_str()) < 0) ::_exit(126);
  if (how.windows) {
    for (const auto& [name, value] : wineEnvironment(how.unprivileged))
      ::setenv(name.c_str(), value.c_str(), 1);
  }
  for (const auto& [name, value] : how.environment) ::setenv(name.c_str(), value.c_str(), 1);
  for (const auto& [resource, value] : how.limits) {
    const rlimit limit{value, value};
    ::setrlimit(resource, &limit);
  }
  if (how.unprivileged && ::geteuid() == 0) {
    constexpr uid_t Nobody = 65534;
    if (::setgroups(0, nullptr) < 0 || ::setresgid(Nobody, Nobody, Nobody) < 0 ||
        ::setresuid(Nobody, Nobody, Nobody) < 0)
      ::_exit(126);
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// A scratch file for one of the child's standard streams, not passed on to
// anything else the child starts.
int scratchFile(FILE*& f) {
  // The file is deleted by itself once closed.
  f = std::tmpfile();
  if (f == nullptr) throw std::runtime_error("tmpfile failed");
  const int fd = ::fileno(f);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

// Closes `f`, which must not be used afterwards.
std::string contents(FILE* f) {
  std::string s;
  // The child's writes moved the offset it shares with this stream; without the rewind the read
  // would start at the end.
  std::rewind(f);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
  std::fclose(f);
  return s;
}

}  // namespace

Outcome run(const Run& how) {
  FILE *inFile = nullptr, *outFile = nullptr, *errFile = nullptr;
  int in = how.standardInput;
  if (in < 0 && how.input) {
    in = scratchFile(inFile);
    std::fwrite(how.input->data(), 1, how.input->size(), inFile);
    std::fflush(inFile);
    std::rewind(inFile);
  }
  const int out = scratchFile(outFile), err = scratchFile(errFile);
  std::vector<std::string> argv = commandLine(how);
  prepareChildren();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setsid();  // a group of its own, and no controlling terminal: the console is headless
    registerGroup(::getpid());
    execChild(how, std::move(argv), in, out, err);
  }
  Child child(pid);
  const bool ended = child.awaitEnd(std::chrono::steady_clock::now() + how.timeout).has_value();
  const Ending ending = child.end();  // and what it left running in its group
  if (inFile != nullptr) std::fclose(inFile);
  Outcome o;
  o.exitStatus = ending.exitStatus;
  o.signal = ending.signal;
  o.coreDumped = ending.coreDumped;
  o.timedOut = !ended;
  o.standardOutput = contents(outFile);
  o.standardError = contents(errFile);
  return o;
}

std::string expectedSampleFile() {
  std::string file;
  // Record k starts at byte 6 * (k - 1): the last, k = 1260 for the argument nearest 12.6, fills
  // bytes 7554 to 7559.
  for (int k = 1; k <= 1260; ++k) {
    const auto bytes = numeric::toBytes(oracle::sine(oracle::sampleArgument(k)));
    file.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return file;
}

}  // namespace support
