#include "tests/support/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "tests/support/program.hpp"
#include "text/utf8.hpp"

namespace support {

namespace {

// Reads exactly `size` bytes, false at an earlier end.
bool readExactly(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The program, in a process group of its own made the terminal's foreground
// group, as a shell with job control starts a job, so that a stop really
// stops it; or in the group it was started in (orphaned, inLeadersGroup).
[[noreturn]] void runJob(const TerminalSession::Options& options, const sigset_t& before) {
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::signal(SIGTTOU, SIG_DFL);  // ignored by the session leader
  const bool ownGroup = !options.orphaned && !options.inLeadersGroup;
  if (ownGroup) ::setpgid(0, 0);
  if (ownGroup && !options.background) {
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
  }
  for (const int s : options.ignoredSignals) ::signal(s, SIG_IGN);
  for (const auto& [resource, value] : options.limits) {
    const rlimit limit{value, value};
    ::setrlimit(resource, &limit);
  }
  if (::chdir(options.directory.c_str()) < 0) ::_exit(126);
  if (options.standardOutput) {
    const int fd = ::open(options.standardOutput->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) ::_exit(126);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::setenv("TERM", "xterm-256color", 1);
  if (options.windows) {  // the session's own settings after wine's
    for (const auto& [name, value] : wineEnvironment(false))
      ::setenv(name.c_str(), value.c_str(), 1);
  }
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> argv = {programPath()};
  if (!options.command.empty()) argv = options.command;
  if (options.windows) {
    argv = windowsCommand(windowsProgramPath());
    if (!options.helper.empty()) {
      std::vector<std::string> words = options.helper;
      words.push_back(windowsPath(windowsProgramPath()));
      argv = windowsCommand(windowsHelperPath(), words);
    }
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// The session leader on the terminal `slave`, as the shell: starts the job,
// sends its pid and its process group's to `report`, waits for its end and
// then sends the input it left unread. It leaves the job unreaped: once the
// leader has gone, the job comes back to the test program, which sees its
// real end. Orphaned, the job is started by a script in a group of its own,
// made the foreground group, which ends once it has started the job: the job
// comes back to the test program then, outside the session.
// It takes requests as signals: SIGUSR1 brings the job to the foreground
// (bringToForeground), SIGUSR2 takes the terminal for the leader's own group
// (takeTerminalAway); `control` holds them and SIGCHLD, blocked since
// before the fork.
[[noreturn]] void runSession(const TerminalSession::Options& options, int slave, int report,
                             const sigset_t& control, const sigset_t& before) {
  if (::login_tty(slave) < 0) ::_exit(125);
  registerGroup(::getpid());
  closeInheritedDescriptors(report);
  ::signal(SIGTTOU, SIG_IGN);       // the leader sets the foreground group from any group
  pid_t ids[2] = {-1, ::getpid()};  // the job and its group
  pid_t& job = ids[0];
  pid_t& group = ids[1];
  if (options.orphaned) {
    int started[2];
    if (::pipe2(started, O_CLOEXEC) < 0) ::_exit(125);
    const pid_t script = ::fork();
    if (script < 0) ::_exit(125);
    if (script == 0) {  // as `sh -c "sampler &"`, a job of the leader
      ::close(started[0]);
      ::setpgid(0, 0);
      ::tcsetpgrp(STDIN_FILENO, ::getpid());  // as the leader does, whichever comes first
      ::signal(SIGTTOU, SIG_DFL);
      const pid_t program = ::fork();
      if (program == 0) runJob(options, before);
      [[maybe_unused]] const auto told = ::write(started[1], &program, sizeof program);
      ::_exit(program < 0 ? 125 : 0);
    }
    registerGroup(script);
    ::setpgid(script, script);
    ::tcsetpgrp(STDIN_FILENO, script);
    ::close(started[1]);
    if (!readExactly(started[0], &job, sizeof job)) ::_exit(125);
    ::close(started[0]);
    // Once the script is reaped, the job's parent is the test program.
    ::waitpid(script, nullptr, 0);
    group = script;
  } else {
    job = ::fork();
    if (job < 0) ::_exit(125);
    if (job == 0) runJob(options, before);
    if (!options.inLeadersGroup) {
      ::setpgid(job, job);  // as the job does itself, whichever comes first
      registerGroup(job);
      group = job;
    }
  }
  closeKeeper();
  // Unreaped, the job cannot have ended unseen: its end is readable here.
  const int jobEnd = static_cast<int>(::syscall(SYS_pidfd_open, job, 0));
  const int requests = ::signalfd(-1, &control, SFD_CLOEXEC);
  [[maybe_unused]] const auto told = ::write(report, ids, sizeof ids);
  while (jobEnd >= 0 && requests >= 0) {
    pollfd watched[2] = {{jobEnd, POLLIN, 0}, {requests, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0 && errno != EINTR) break;
    if (watched[0].revents != 0) break;
    signalfd_siginfo request{};
    if (watched[1].revents == 0 || ::read(requests, &request, sizeof request) <= 0) continue;
    if (request.ssi_signo == SIGUSR1) {
      ::tcsetpgrp(STDIN_FILENO, group);
      ::kill(-group, SIGCONT);
    } else if (request.ssi_signo == SIGUSR2) {
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    }
  }
  // What a shell would read next: everything still queued, line or not,
  // read as the shell does, in the foreground again.
  ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  termios t{};
  ::tcgetattr(STDIN_FILENO, &t);
  termios now = t;
  now.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  now.c_cc[VMIN] = 0;
  now.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &now);
  // Only what is there now, through a description of its own that does not
  // block: whatever else still holds the terminal (wine's console outlives
  // the program for a moment) may set it back to lines, where a read would
  // wait for one. A read, not a poll: a key typed a moment ago may still be
  // on its way to the terminal's queue, which a read waits for and a poll
  // does not.
  char left[4096];
  const int own = ::open("/proc/self/fd/0", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  const ssize_t n = own >= 0 ? ::read(own, left, sizeof left) : ssize_t{0};
  ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
  [[maybe_unused]] const auto sent = n > 0 ? ::write(report, left, static_cast<std::size_t>(n)) : 0;
  ::_exit(0);
}

}  // namespace

TerminalSession::TerminalSession(const Options& options) : windows_(options.windows) {
  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  vtScreen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(vtScreen_, 1);
  vterm_input_write(vt_, options.before.data(), options.before.size());

  winsize size{};
  if (options.reportsSize) {
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
  }
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) < 0)
    throw std::runtime_error("openpty failed");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  // The baseline, before anything runs on the terminal.
  ::tcgetattr(slave, &initial_);
  // Without blocking: nothing reads it yet. The flags go back before the
  // program gets the terminal.
  const int flags = ::fcntl(slave, F_GETFL);
  ::fcntl(slave, F_SETFL, flags | O_NONBLOCK);
  for (std::string_view out = options.unshownOutput; !out.empty();) {
    const ssize_t n = ::write(slave, out.data(), out.size());
    if (n <= 0) throw std::runtime_error("the terminal does not hold the unshown output");
    out.remove_prefix(static_cast<std::size_t>(n));
  }
  ::fcntl(slave, F_SETFL, flags);
  // The keys typed ahead: through the terminal's line discipline, as it is
  // now, and queued whole before the program starts.
  if (!options.typedAhead.empty()) {
    if (options.typedAhead.back() != '\r' && options.typedAhead.back() != '\n')
      throw std::invalid_argument("typed-ahead keys end with a line end");
    type(options.typedAhead);
    pollfd line{slave, POLLIN, 0};
    if (::poll(&line, 1, 20'000) != 1) throw std::runtime_error("the typed-ahead keys never came");
  }

  int report[2];
  if (::pipe2(report, O_CLOEXEC) < 0) throw std::runtime_error("pipe failed");
  prepareChildren();
  sigset_t control, before;
  sigemptyset(&control);
  sigaddset(&control, SIGUSR1);
  sigaddset(&control, SIGUSR2);
  sigaddset(&control, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &control, &before);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(master_);
    runSession(options, slave, report[1], control, before);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(slave);
  ::close(report[1]);
  sessionPipe_ = report[0];
  leader_.emplace(pid);
  pid_t ids[2] = {-1, -1};  // the program and its group
  if (!readExactly(sessionPipe_, ids, sizeof ids))
    throw std::runtime_error("the session leader did not start the program");
  job_.emplace(ids[0]);
  if (ids[1] != ids[0]) group_ = ids[1];
  scriptsGroup_ = options.orphaned;
}

TerminalSession::~TerminalSession() {
  if (!ended_) finish(std::chrono::steady_clock::now(), false);
  if (master_ >= 0) ::close(master_);
  if (sessionPipe_ >= 0) ::close(sessionPipe_);
  if (vt_ != nullptr) vterm_free(vt_);
}

void TerminalSession::finish(std::chrono::steady_clock::time_point deadline, bool drain) {
  // The output, read until the session leader has seen the program end.
  while (!leader_->awaitEnd(std::chrono::steady_clock::now())) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pump(static_cast<int>(left.count()), leader_->endDescriptor());
  }
  // The program's group first: a leader killed first would leave it to run
  // on. The program comes back here once the leader is reaped.
  job_->kill();
  if (scriptsGroup_) {  // unreaped, the program keeps the group's id from passing on
    ::kill(-group_, SIGKILL);
    forgetGroup(group_);
  }
  leader_->end(false);  // not the program, which may be in the leader's group
  ending_ = job_->end();
  leader_->reapReturned();
  ended_ = true;
  status_ = ending_.exitStatus >= 0 ? ending_.exitStatus : 128 + ending_.signal;
  if (!drain) return;
  // Everything the program wrote: once nothing holds the terminal any more,
  // reads give what is left, then EIO.
  const auto drained = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < drained) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        drained - std::chrono::steady_clock::now());
    if (!pump(static_cast<int>(left.count()))) break;
  }
  char left[4096];
  for (ssize_t n; (n = ::read(sessionPipe_, left, sizeof left)) > 0;)
    unread_.append(left, static_cast<std::size_t>(n));
}

bool TerminalSession::pump(int timeoutMs, int alsoWatched) {
  if (stalled_) {  // stopReading: nothing read, but the program's end is seen
    pollfd end{alsoWatched, POLLIN, 0};
    ::poll(&end, alsoWatched >= 0 ? 1 : 0, timeoutMs);
    return false;
  }
  pollfd p[2] = {{master_, POLLIN, 0}, {alsoWatched, POLLIN, 0}};
  if (::poll(p, alsoWatched >= 0 ? 2 : 1, timeoutMs) <= 0 || p[0].revents == 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO: nothing holds the terminal any more
  vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool TerminalSession::waitFor(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout, bool reading) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (reading) {
      pump(20);
    } else {
      ::poll(nullptr, 0, 20);  // the condition is looked at again in a moment
    }
  }
  return true;
}

bool TerminalSession::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return waitFor([&] { return screen().find(text) != std::string::npos; }, timeout);
}

bool TerminalSession::waitForPrompt() {
  if (!waitForText("заполнен!")) return false;
  // Wine takes the terminal out of its echoing line mode only once the
  // program reads keys: until then the terminal would echo them itself.
  return !windows_ || waitFor([&] { return (settings().c_lflag & ECHO) == 0; });
}

void TerminalSession::type(std::string_view bytes) {
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("typing failed");
}

namespace {

// The state letter of process `pid` ('S' sleeping, 'T' stopped, ...).
char processState(pid_t pid) {
  const std::string s = readFile("/proc/" + std::to_string(pid) + "/stat");  // "pid (name) S ..."
  const auto end = s.rfind(')');
  return end != std::string::npos && end + 2 < s.size() ? s[end + 2] : '?';
}

}  // namespace

bool TerminalSession::stop(int signalNumber) {
  signal(signalNumber);
  return waitFor([&] { return stopped(); });
}

bool TerminalSession::stopped() { return processState(job_->pid()) == 'T'; }

bool TerminalSession::ended() const {
  return ended_ || leader_->awaitEnd(std::chrono::steady_clock::now()).has_value();
}

pid_t TerminalSession::foregroundGroup() const { return ::tcgetpgrp(master_); }

void TerminalSession::bringToForeground() { ::kill(leader_->pid(), SIGUSR1); }

void TerminalSession::takeTerminalAway() { ::kill(leader_->pid(), SIGUSR2); }

void TerminalSession::stopReading() {
  while (pump(0)) {
  }
  stalled_ = true;
  const int fd = ::open(::ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open the terminal");
  // Full once not even one byte more goes in and no room has come back for
  // a while: the kernel takes big writes only into big free blocks, and
  // moves what was written on to the reading side a moment later.
  const std::string filler(4096, 'f');
  for (pollfd room{fd, POLLOUT, 0}; ::poll(&room, 1, 100) == 1;) {
    for (std::size_t chunk = filler.size(); chunk > 0; chunk /= 8) {
      while (::write(fd, filler.data(), chunk) > 0) {
      }
    }
  }
  ::close(fd);
}

void TerminalSession::resumeReading() { stalled_ = false; }

namespace {

// The bytes that the reads of process `pid` have taken, from any file.
std::uint64_t bytesRead(pid_t pid) {
  std::istringstream io(readFile("/proc/" + std::to_string(pid) + "/io"));
  std::string field;
  std::uint64_t value = 0;
  while (io >> field >> value) {
    if (field == "rchar:") return value;
  }
  throw std::runtime_error("no count of the program's reads");
}

}  // namespace

bool TerminalSession::typeAndAwaitRead(std::string_view bytes) {
  const std::uint64_t before = bytesRead(job_->pid());
  type(bytes);
  return waitFor([&] { return bytesRead(job_->pid()) >= before + bytes.size(); });
}

bool TerminalSession::await(const std::function<bool()>& condition,
                            std::chrono::milliseconds timeout) {
  return waitFor(condition, timeout, false);
}

bool TerminalSession::waitUntilWaitingForKeys() {
  const std::string path = "/proc/" + std::to_string(job_->pid()) + "/syscall";
  return waitFor(
      [&] {
        // "number arguments... stack pc" of the call it sleeps in: a poll on
        // the terminal and the pipe its signal handlers wake it with.
        std::istringstream call(readFile(path));
        long number = -1;
        unsigned long long fds = 0, count = 0;
        if (!(call >> number >> std::hex >> fds >> count)) return false;
        return number == SYS_poll && count == 2 && processState(job_->pid()) == 'S';
      },
      std::chrono::seconds(20), false);
}

int TerminalSession::keyWaitLimit() {
  const std::string path = "/proc/" + std::to_string(job_->pid()) + "/syscall";
  int limit = 0;
  const bool sleeping = waitFor(
      [&] {
        std::istringstream call(readFile(path));
        long number = -1;
        unsigned long long fds = 0, count = 0, timeout = 0;
        if (!(call >> number >> std::hex >> fds >> count >> timeout) || number != SYS_poll)
          return false;
        limit = static_cast<int>(static_cast<std::uint32_t>(timeout));
        return true;
      },
      std::chrono::seconds(20), false);
  if (!sleeping) throw std::runtime_error("the program does not wait for keys");
  return limit;
}

void TerminalSession::resize(int columns, int rows) {
  while (pump(0)) {
  }
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void TerminalSession::writeFromOutside(std::string_view bytes) {
  const int fd = ::open(::ptsname(master_), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open the terminal");
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
  if (n != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("writing failed");
}

void TerminalSession::signal(int number) {
  // Unreaped till then, neither group id can have passed to another group.
  if (!ended_) ::kill(-(group_ > 0 ? group_ : job_->pid()), number);
}

std::string TerminalSession::row(int r) const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string s;
  for (int c = 0; c < columns; ++c) {
    const VTermScreenCell cl = cell(r, c);
    if (cl.chars[0] == 0xFFFFFFFF) continue;  // the right half of a wide character
    s += cl.chars[0] == 0 ? std::string(" ") : utf8::encode(cl.chars[0]);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string TerminalSession::screen() const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string s;
  for (int r = 0; r < rows; ++r) s += row(r) + "\n";
  return s;
}

VTermPos TerminalSession::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos;
}

VTermScreenCell TerminalSession::cell(int row, int column) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(vtScreen_, VTermPos{row, column}, &c);
  return c;
}

int TerminalSession::wait() {
  if (!ended_) finish(std::chrono::steady_clock::now() + std::chrono::seconds(20), true);
  return status_;
}

termios TerminalSession::settings() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

void TerminalSession::changeSettings(const termios& t) { ::tcsetattr(master_, TCSANOW, &t); }

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

Session::Session(TerminalSession::Options o)
    : terminal([&] {
        o.directory = dir.path();
        return std::move(o);
      }()) {}

}  // namespace support
