#include "tests/support/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tests/support/program.hpp"
#include "utf8/utf8.hpp"

namespace support {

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
  int unread[2], program[2];
  if (::pipe2(unread, O_CLOEXEC) < 0 || ::pipe2(program, O_CLOEXEC) < 0)
    throw std::runtime_error("pipe failed");
  // The session leader's requests (bringToForeground, takeTerminalAway) and
  // the program's end, taken by sigwait: held back from before the fork.
  sigset_t control, before;
  sigemptyset(&control);
  sigaddset(&control, SIGUSR1);
  sigaddset(&control, SIGUSR2);
  sigaddset(&control, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &control, &before);
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // Like a shell with job control: the program is the foreground job in a
    // process group of its own, so that a stop really stops it. This process
    // stays the session leader and passes the program's end on.
    const pid_t job = ::fork();
    if (job == 0) {
      ::sigprocmask(SIG_SETMASK, &before, nullptr);
      if (!options.orphaned) ::setpgid(0, 0);
      if (!options.background && !options.orphaned) {
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        ::signal(SIGTTOU, SIG_DFL);
      }
      // The keys typed ahead: started once the terminal holds them.
      for (int i = 0; i < 2000; ++i) {
        int queued = 0;
        if (::ioctl(STDIN_FILENO, FIONREAD, &queued) < 0 ||
            queued >= static_cast<int>(options.typedAhead.size()))
          break;
        ::usleep(1000);
      }
      for (const int s : options.ignoredSignals) ::signal(s, SIG_IGN);
      if (::chdir(options.directory.c_str()) < 0) ::_exit(126);
      if (options.standardOutput) {
        const int fd = ::open(options.standardOutput->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
      }
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::setenv("TERM", "xterm-256color", 1);
      for (const auto& [name, value] : options.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<std::string> argv = {programPath()};
      if (options.windows) {
        for (const auto& [name, value] : wineEnvironment(false))
          ::setenv(name.c_str(), value.c_str(), 1);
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
    if (!options.orphaned) ::setpgid(job, job);  // as the job does: whichever runs first
    [[maybe_unused]] const auto told = ::write(program[1], &job, sizeof job);
    int status = 0;
    pid_t other = -1;            // the foreground group of takeTerminalAway
    ::signal(SIGTTOU, SIG_IGN);  // the leader sets the foreground group from any group
    while (::waitpid(job, &status, WNOHANG) != job) {
      int request = 0;
      ::sigwait(&control, &request);
      if (request == SIGUSR1) {
        ::tcsetpgrp(STDIN_FILENO, job);
        ::kill(-job, SIGCONT);
      } else if (request == SIGUSR2 && other < 0) {
        other = ::fork();
        if (other == 0) {
          ::setpgid(0, 0);
          ::pause();
          ::_exit(0);
        }
        ::setpgid(other, other);
        ::tcsetpgrp(STDIN_FILENO, other);
      }
    }
    if (other > 0) {
      ::kill(other, SIGKILL);
      ::waitpid(other, nullptr, 0);
    }
    // What a shell would read next: everything still queued, line or not,
    // read as the shell does, in the foreground again.
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    termios t{};
    ::tcgetattr(STDIN_FILENO, &t);
    termios now = t;
    now.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    now.c_cc[VMIN] = 0;
    now.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &now);
    // Only what is there now: whatever else still holds the terminal (wine's
    // console outlives the program for a moment) may set it back to lines,
    // where a read would wait for one.
    char left[4096];
    pollfd queued{STDIN_FILENO, POLLIN, 0};
    const ssize_t n =
        ::poll(&queued, 1, 0) == 1 ? ::read(STDIN_FILENO, left, sizeof left) : ssize_t{0};
    ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
    [[maybe_unused]] const auto sent =
        n > 0 ? ::write(unread[1], left, static_cast<std::size_t>(n)) : 0;
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(unread[1]);
  ::close(program[1]);
  unreadPipe_ = unread[0];
  programPipe_ = program[0];
  ::tcgetattr(master_, &initial_);
  type(options.typedAhead);
}

TerminalSession::~TerminalSession() {
  if (!ended_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (unreadPipe_ >= 0) ::close(unreadPipe_);
  if (programPipe_ >= 0) ::close(programPipe_);
  if (vt_ != nullptr) vterm_free(vt_);
}

bool TerminalSession::pump(int timeoutMs) {
  if (stalled_) {
    ::poll(nullptr, 0, timeoutMs);
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO: the program has closed the terminal
  vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool TerminalSession::waitFor(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pump(20);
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

bool TerminalSession::stop() {
  signal(SIGTSTP);
  return waitFor([&] { return stopped(); });
}

bool TerminalSession::stopped() {
  const std::string s = readFile("/proc/" + std::to_string(program()) + "/stat");
  const auto end = s.rfind(')');  // "pid (name) state ..."
  return end != std::string::npos && end + 2 < s.size() && s[end + 2] == 'T';
}

bool TerminalSession::ended() const {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid_;
}

pid_t TerminalSession::program() {
  if (program_ < 0 && ::read(programPipe_, &program_, sizeof program_) != sizeof program_)
    throw std::runtime_error("no program process");
  return program_;
}

pid_t TerminalSession::foregroundGroup() const { return ::tcgetpgrp(master_); }

void TerminalSession::bringToForeground() { ::kill(pid_, SIGUSR1); }

void TerminalSession::takeTerminalAway() { ::kill(pid_, SIGUSR2); }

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

int TerminalSession::typedUnread() const {
  const int fd = ::open(::ptsname(master_), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open the terminal");
  int queued = 0;
  ::ioctl(fd, FIONREAD, &queued);
  ::close(fd);
  return queued;
}

bool TerminalSession::await(const std::function<bool()>& condition,
                            std::chrono::milliseconds timeout) {
  const bool wasStalled = stalled_;
  stalled_ = true;
  const bool met = waitFor(condition, timeout);
  stalled_ = wasStalled;
  return met;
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
  const pid_t job = ::tcgetpgrp(master_);  // the program's group, in the foreground
  ::kill(job > 0 ? -job : pid_, number);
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
  if (ended_) return status_;
  // Drain the output until the program has closed the terminal.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    pump(10);
  }
  while (pump(50)) {
  }
  char left[4096];
  for (ssize_t n; (n = ::read(unreadPipe_, left, sizeof left)) > 0;)
    unread_.append(left, static_cast<std::size_t>(n));
  ended_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);  // as passed on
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

}  // namespace support
