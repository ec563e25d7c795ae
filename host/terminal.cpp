#include "host/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/open.hpp"
#include "host/process.hpp"
#include "host/signals.hpp"
#include "host/stream.hpp"

namespace host {

namespace {

// Module state rather than an object: the signal handlers that put the
// terminal back (an end, a stop) take no arguments and can reach only this.
// Everything a handler needs is stored before the state it undoes is made.
struct RawMode {
  int fd = -1;      // the terminal, from just before the switch to raw input; -1 before
  termios saved{};  // its settings before: what restoreTerminal puts back
  termios raw{};    // its settings while the program runs
  volatile std::sig_atomic_t adopted = 0;  // counts the settings taken over after a stop
};
RawMode rawMode;

// What the terminal is sent besides text.
struct Modes {
  bool plain = false;                    // it takes no escape sequences
  volatile std::sig_atomic_t paste = 0;  // bracketed paste is on
};
Modes modes;

constexpr std::string_view PasteOn = "\x1b[?2004h";
constexpr std::string_view PasteOff = "\x1b[?2004l";

// Terminals that only print, by the names line editors know them by.
bool plainByName(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name = term;
  return name == "dumb" || name == "cons25" || name == "emacs";
}

// How often a wait on the terminal looks whether it is still the
// program's, where it can be taken away untold (see Owner):
// another reader (the shell, once it has taken the terminal back) may take
// every byte that would have told.
constexpr int OwnerCheckMs = 250;

// Milliseconds on the monotonic clock.
long long nowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The parent of process `pid`, from /proc; -1 when it cannot be told.
pid_t parentOf(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char stat[512];  // "pid (name) state ppid ...": the name is at most 64 bytes
  const ssize_t n = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (n <= 0) return -1;
  stat[n] = '\0';
  const char* end = std::strrchr(stat, ')');
  int parent = -1;
  if (end == nullptr || std::sscanf(end + 1, " %*c %d", &parent) != 1) return -1;
  return parent;
}

// A descriptor that becomes readable when process `pid` ends; -1 where the
// host cannot give one.
int endOf(pid_t pid) {
#if defined(__linux__) && defined(SYS_pidfd_open)
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Whether a shell can take the terminal from the program without the
// program being told (by a hang-up, a stop or a continue), and what wakes
// the wait when that may change. Only while its process group may be
// orphaned, with no process of the session outside the group waiting for
// it, as after `sh -c "sampler &"` has ended, can it be taken untold. The
// program's ancestors tell: while one of them in the program's group has
// its parent in another group of the session (a shell with job control,
// which takes the terminal back only once the job has ended or stopped),
// the terminal stays the program's; a session leader's too. So it does
// while the session leader itself is one of them, as where a shell without
// job control leads the session (`sh -c 'sampler; read'` under tmux, script
// or ssh -t): such a shell never gives the terminal to another group, and
// the leader's end hangs the program up. That holds until one of those
// ancestors ends: the parent's end wakes the wait (SIGURG), the end of one
// further up (a subshell's script, as in `(sampler; ...) &`, or the session
// leader) through `ends`.
constexpr std::size_t WatchedAncestors = 8;

struct Owner {
  Owner() = default;
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  ~Owner() {
    for (std::size_t i = 0; i < count; ++i) ::close(ends[i]);
  }

  bool mayBeTakenAway = true;  // look every OwnerCheckMs
  // Readable when an ancestor further up than the parent ends: `count` of them.
  std::array<int, WatchedAncestors> ends{};
  std::size_t count = 0;
};

void lookAtOwner(Owner& owner) {
  const pid_t self = ::getpid(), group = ::getpgrp(), session = ::getsid(0);
  if (self == session) {
    owner.mayBeTakenAway = false;
    return;
  }
  pid_t parent = ::getppid();
  for (int depth = 0; depth < 64 && parent > 1; ++depth) {
    const pid_t parentGroup = ::getpgid(parent);
    if (parentGroup < 0 || ::getsid(parent) != session) return;
    if (parentGroup != group) {
      owner.mayBeTakenAway = false;
      return;
    }
    if (depth > 0) {  // an ancestor whose end the program is not told of
      const int end = owner.count < owner.ends.size() ? endOf(parent) : -1;
      if (end < 0) return;  // cannot be watched: looked at every OwnerCheckMs
      owner.ends[owner.count++] = end;
    }
    if (parent == session) {  // the leader of the session, in the program's group
      owner.mayBeTakenAway = false;
      return;
    }
    parent = parentOf(parent);
  }
}

// Reads one byte from `fd`; see readTerminal. `terminal`: resizes and
// continues are reported too, and the terminal is non-blocking. A read that
// fails (EIO: the terminal hung up, or it belongs to another session or
// process group now) ends the input.
//
// The wait sleeps until something happens: a byte, a hang-up, a signal
// through the wake-up pipe (an interrupt, a resize, a continue, the end of
// the program's parent). The terminal is read before each wait, so that a
// wait begun in the background (continued there) stops the program or ends
// the input; an ancestor's end wakes it too (see Owner); and only where the
// terminal can be taken away untold is it read every OwnerCheckMs too.
ReadResult readByte(int fd, std::uint8_t& byte, int timeoutMs, bool terminal) {
  const long long deadline = timeoutMs >= 0 ? nowMs() + timeoutMs : -1;
  for (;;) {
    if (interruptPending()) return ReadResult::Interrupt;
    if (terminal && takeResize()) return ReadResult::Resized;
    if (terminal && takeContinue()) return ReadResult::Continued;
    if (terminal) {
      // With nothing typed the read says EAGAIN in the foreground, and fails
      // (or stops the program, SIGTTIN) once the terminal is taken away.
      const ssize_t n = ::read(fd, &byte, 1);
      if (n == 1) return ReadResult::Byte;
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return ReadResult::EndOfInput;
      if (n < 0 && errno == EINTR) continue;
    }
    long long wait = deadline >= 0 ? std::max(deadline - nowMs(), 0LL) : -1;
    Owner owner;
    if (terminal) lookAtOwner(owner);
    if (terminal && owner.mayBeTakenAway && (wait < 0 || wait > OwnerCheckMs)) wait = OwnerCheckMs;
    // A descriptor of -1 (no wake-up pipe yet) is passed over by poll.
    std::array<pollfd, 2 + WatchedAncestors> fds{};
    fds[0] = {fd, POLLIN, 0};
    fds[1] = {interruptWakeDescriptor(), POLLIN, 0};
    std::size_t watched = 2;
    if (!owner.mayBeTakenAway) {
      for (std::size_t i = 0; i < owner.count; ++i) fds[watched++] = {owner.ends[i], POLLIN, 0};
    }
    const int ready = ::poll(fds.data(), watched, static_cast<int>(wait));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return ReadResult::EndOfInput;
    if (ready > 0 && fds[1].revents != 0) {  // a signal came: reported at the top
      drainWake();
      continue;
    }
    if (ready > 0 && (fds[0].revents & POLLNVAL)) return ReadResult::EndOfInput;
    if (ready > 0 && terminal) continue;  // read at the top
    if (ready > 0) {
      const ssize_t n = ::read(fd, &byte, 1);
      if (n == 1) return ReadResult::Byte;
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return ReadResult::EndOfInput;
    }
    if (deadline >= 0 && nowMs() >= deadline) return ReadResult::Timeout;
  }
}

// Writes all of `bytes` to the terminal `fd`, waiting while it takes no more.
bool sendAll(int fd, std::string_view bytes) {
  return host::writeAll(fd, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) ==
         0;
}

// Writes what the terminal takes of `bytes` now, for the signal path: the
// descriptor is non-blocking, so a terminal that stopped reading costs
// nothing; what does not fit is dropped.
void sendWithoutWaiting(int fd, std::string_view bytes) {
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
}

// The terminal takes no more output now: its queue is full.
bool stoppedReading(int fd) {
  pollfd room{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&room, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 0;
}

// The raw settings made from `t`, the settings of the terminal as it was.
termios rawFrom(termios t) {
  // Input bytes as typed: Enter stays CR, no flow control so that Ctrl-S and
  // Ctrl-Q reach the line editor, no parity stripping of 8-bit characters,
  // and no marking either (PARMRK would send a typed 0xFF twice).
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | PARMRK);
  // Output bytes as written: the console sends CR and LF itself.
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No echo, no line editing by the terminal, no literal-next key. The
  // interrupt character still raises SIGINT, the break key of the program,
  // and leaves pending output alone (the console discards type-ahead itself).
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= ISIG | NOFLSH;
  // Ctrl-Z and Ctrl-\ are plain keys while the program runs.
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  // A read returns each byte as it comes.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

bool sameSettings(const termios& a, const termios& b) {
  if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
      a.c_lflag != b.c_lflag)
    return false;
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return true;
}

// Holds back the signals that change the terminal state (a stop, a
// continue) while the main path updates it, for the object's life.
struct JobSignalsHeld {
  sigset_t before;
  JobSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    ::sigprocmask(SIG_BLOCK, &held, &before);
  }
  ~JobSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
  JobSignalsHeld(const JobSignalsHeld&) = delete;
  JobSignalsHeld& operator=(const JobSignalsHeld&) = delete;
};

// Saves the settings of terminal `fd` and switches it to raw input.
bool enterRawMode(int fd) {
  termios t;
  if (::tcgetattr(fd, &t) < 0) return false;
  rawMode.saved = t;
  rawMode.raw = rawFrom(t);
  rawMode.fd = fd;  // from here an end puts the saved settings back
  for (;;) {
    // Started in the background, the program stops inside this call
    // (SIGTTOU) and it is restarted on the continue with the settings it
    // was first given; settings changed meanwhile (stty) were taken over by
    // the continue, and are set again here.
    const std::sig_atomic_t adopted = rawMode.adopted;
    const termios wanted = rawMode.raw;
    // TCSANOW keeps what was typed before the program started.
    if (::tcsetattr(fd, TCSANOW, &wanted) < 0) {
      rawMode.fd = -1;
      return false;
    }
    if (rawMode.adopted == adopted) break;
  }
  // As the terminal took them, to tell them from settings changed later.
  const JobSignalsHeld held;
  termios took;
  if (::tcgetattr(fd, &took) == 0) rawMode.raw = took;
  return true;
}

}  // namespace

bool openTerminal() noexcept {
  // A description of its own, non-blocking: what others do to theirs
  // (O_NONBLOCK left by a program sharing the terminal) does not reach it,
  // and the signal path can write to it without waiting.
  const int fd = openRetrying("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  if (!::isatty(fd) || !enterRawMode(fd)) {
    ::close(fd);
    return false;
  }
  modes.plain = plainByName(std::getenv("TERM"));
  return true;
}

bool plainTerminal() noexcept { return modes.plain; }

void setPasteMode(bool on) noexcept {
  if (rawMode.fd < 0 || modes.plain) return;
  // The flag first when turning on, last when turning off: a signal in
  // between finds it set and turns the mode off, never leaves it on.
  if (on) modes.paste = 1;
  sendAll(rawMode.fd, on ? PasteOn : PasteOff);
  if (!on) modes.paste = 0;
}

namespace {

// See restoreTerminal; `ending`: see endTerminal.
void putBack(bool ending) {
  if (rawMode.fd < 0) return;
  // With SIGTTOU held back the settings can be put back even when the
  // terminal has been taken away (the program in the background, its group
  // orphaned), where the call would otherwise stop the program or fail.
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &before);
  // The settings first: TCSANOW waits for no output, while a terminal that
  // has stopped reading takes no more bytes.
  ::tcsetattr(rawMode.fd, TCSANOW, &rawMode.saved);
  if (ending && stoppedReading(rawMode.fd)) ::tcflush(rawMode.fd, TCOFLUSH);
  if (modes.paste) sendWithoutWaiting(rawMode.fd, PasteOff);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

void restoreTerminal() noexcept { putBack(false); }

void endTerminal() noexcept { putBack(true); }

bool terminalStopped() noexcept { return rawMode.fd >= 0 && stoppedReading(rawMode.fd); }

void resumeRawMode() noexcept {
  if (rawMode.fd < 0) return;
  // Settings other than the program's own were made while it was stopped
  // (stty, or the shell's own): they are the ones to put back from now on.
  termios now;
  if (::tcgetattr(rawMode.fd, &now) == 0 && !sameSettings(now, rawMode.raw)) {
    rawMode.saved = now;
    rawMode.raw = rawFrom(now);
    rawMode.adopted = rawMode.adopted + 1;
    if (::tcsetattr(rawMode.fd, TCSANOW, &rawMode.raw) == 0) ::tcgetattr(rawMode.fd, &rawMode.raw);
  } else {
    ::tcsetattr(rawMode.fd, TCSANOW, &rawMode.raw);
  }
  if (modes.paste) sendWithoutWaiting(rawMode.fd, PasteOn);
}

std::uint8_t eraseCharacter() noexcept {
  const cc_t erase = rawMode.fd >= 0 ? rawMode.saved.c_cc[VERASE] : cc_t{0x7F};
  return erase == _POSIX_VDISABLE ? std::uint8_t{0x7F} : erase;
}

TerminalSize terminalSize(int handle) noexcept {
  winsize w{};
  if (::ioctl(handle, TIOCGWINSZ, &w) < 0) return {0, 0};
  return {w.ws_col, w.ws_row};
}

TerminalSize terminalSize() noexcept {
  return rawMode.fd >= 0 ? terminalSize(rawMode.fd) : TerminalSize{0, 0};
}

void discardInput() noexcept {
  if (rawMode.fd >= 0) ::tcflush(rawMode.fd, TCIFLUSH);
}

std::size_t typedAhead() noexcept {
  int queued = 0;
  if (rawMode.fd < 0 || ::ioctl(rawMode.fd, FIONREAD, &queued) < 0 || queued < 0) return 0;
  return static_cast<std::size_t>(queued);
}

bool writeTerminal(std::string_view bytes) noexcept {
  return rawMode.fd >= 0 && sendAll(rawMode.fd, bytes);
}

void clearTerminal() noexcept {
  // Default colours (no blinking), cursor home, every cell blank. A plain
  // terminal has no way to do it and gets nothing.
  if (!modes.plain) writeTerminal("\x1b[0m\x1b[H\x1b[2J");
}

ReadResult readTerminal(std::uint8_t& byte, int timeoutMs) noexcept {
  if (rawMode.fd < 0) return ReadResult::EndOfInput;
  return readByte(rawMode.fd, byte, timeoutMs, true);
}

ReadResult readStandardInput(std::uint8_t& byte) noexcept {
  return readByte(StandardInput, byte, -1, false);
}

}  // namespace host
