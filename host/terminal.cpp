#include "host/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "host/process.hpp"
#include "host/signals.hpp"
#include "host/stream.hpp"

namespace host {

namespace {

// Module state rather than an object: the signal handlers that put the
// terminal back (an end, a stop) take no arguments and can reach only this.
struct RawMode {
  int fd = -1;                           // the terminal in raw mode, -1 before enterRawMode
  termios saved;                         // its settings before
  termios raw;                           // its settings while the program runs
  bool plain = false;                    // it takes no escape sequences
  volatile std::sig_atomic_t paste = 0;  // bracketed paste is on
};

constexpr std::string_view PasteOn = "\x1b[?2004h";
constexpr std::string_view PasteOff = "\x1b[?2004l";

// Terminals that only print, by the names line editors know them by.
bool plainByName(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name = term;
  return name == "dumb" || name == "cons25" || name == "emacs";
}
RawMode state;

// Reads one byte from `fd`; see readTerminal. `terminal`: resizes and
// continues are reported too.
ReadResult readByte(int fd, std::uint8_t& byte, int timeoutMs, bool terminal) {
  for (;;) {
    if (interruptPending()) return ReadResult::Interrupt;
    if (terminal && takeResize()) return ReadResult::Resized;
    if (terminal && takeContinue()) return ReadResult::Continued;
    pollfd fds[2] = {{fd, POLLIN, 0}, {interruptWakeDescriptor(), POLLIN, 0}};
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return ReadResult::EndOfInput;
    if (ready == 0) return ReadResult::Timeout;
    if (fds[1].revents != 0) {  // a signal came: reported at the top
      drainWake();
      continue;
    }
    if (fds[0].revents & POLLNVAL) return ReadResult::EndOfInput;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return ReadResult::Byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return ReadResult::EndOfInput;
  }
}

// Writes all of `bytes` to the terminal `fd`, as streams do.
bool sendAll(int fd, std::string_view bytes) {
  return host::writeAll(fd, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) ==
         0;
}

// The raw settings made from `t`, the settings of the terminal as it was.
termios rawFrom(termios t) {
  // Input bytes as typed: Enter stays CR, no flow control so that Ctrl-S and
  // Ctrl-Q reach the line editor, no parity stripping of 8-bit characters.
  t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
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

// Saves the settings of terminal `fd` and switches it to raw input.
bool enterRawMode(int fd) {
  termios t;
  if (::tcgetattr(fd, &t) < 0) return false;
  state.saved = t;
  t = rawFrom(t);
  // TCSANOW keeps what was typed before the program started.
  if (::tcsetattr(fd, TCSANOW, &t) < 0) return false;
  // As the terminal took them, to tell them from settings changed later.
  if (::tcgetattr(fd, &state.raw) < 0) state.raw = t;
  state.fd = fd;
  return true;
}

}  // namespace

bool openTerminal() noexcept {
  int fd;
  do {
    fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  if (!::isatty(fd) || !enterRawMode(fd)) {
    ::close(fd);
    return false;
  }
  state.plain = plainByName(std::getenv("TERM"));
  return true;
}

bool plainTerminal() noexcept { return state.plain; }

void setPasteMode(bool on) noexcept {
  if (state.fd < 0 || state.plain) return;
  // The flag first when turning on, last when turning off: a signal in
  // between finds it set and turns the mode off, never leaves it on.
  if (on) state.paste = 1;
  sendAll(state.fd, on ? PasteOn : PasteOff);
  if (!on) state.paste = 0;
}

void restoreTerminal() noexcept {
  if (state.fd < 0) return;
  if (state.paste) sendAll(state.fd, PasteOff);
  ::tcsetattr(state.fd, TCSANOW, &state.saved);
}

void resumeRawMode() noexcept {
  if (state.fd < 0) return;
  // Settings other than the program's own were made while it was stopped
  // (stty, or the shell's own): they are the ones to put back from now on.
  termios now;
  if (::tcgetattr(state.fd, &now) == 0 && !sameSettings(now, state.raw)) {
    state.saved = now;
    state.raw = rawFrom(now);
    if (::tcsetattr(state.fd, TCSANOW, &state.raw) == 0) ::tcgetattr(state.fd, &state.raw);
  } else {
    ::tcsetattr(state.fd, TCSANOW, &state.raw);
  }
  if (state.paste) sendAll(state.fd, PasteOn);
}

std::uint8_t eraseCharacter() noexcept {
  const cc_t erase = state.fd >= 0 ? state.saved.c_cc[VERASE] : cc_t{0x7F};
  return erase == _POSIX_VDISABLE ? std::uint8_t{0x7F} : erase;
}

TerminalSize terminalSize(int handle) noexcept {
  winsize w{};
  if (::ioctl(handle, TIOCGWINSZ, &w) < 0) return {0, 0};
  return {w.ws_col, w.ws_row};
}

TerminalSize terminalSize() noexcept {
  return state.fd >= 0 ? terminalSize(state.fd) : TerminalSize{0, 0};
}

void discardInput() noexcept {
  if (state.fd >= 0) ::tcflush(state.fd, TCIFLUSH);
}

bool writeTerminal(std::string_view bytes) noexcept {
  return state.fd >= 0 && sendAll(state.fd, bytes);
}

void clearTerminal() noexcept {
  // Default colours (no blinking), cursor home, every cell blank. A plain
  // terminal has no way to do it and gets nothing.
  if (!state.plain) writeTerminal("\x1b[0m\x1b[H\x1b[2J");
}

ReadResult readTerminal(std::uint8_t& byte, int timeoutMs) noexcept {
  if (state.fd < 0) return ReadResult::EndOfInput;
  return readByte(state.fd, byte, timeoutMs, true);
}

ReadResult readStandardInput(std::uint8_t& byte) noexcept {
  return readByte(StandardInput, byte, -1, false);
}

}  // namespace host
