#include "host/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "host/process.hpp"
#include "host/signals.hpp"

namespace host {

namespace {

// Module state rather than an object: the signal handlers that put the
// terminal back (an end, a stop) take no arguments and can reach only this.
struct RawMode {
  int fd = -1;    // the terminal in raw mode, -1 before enterRawMode
  termios saved;  // its settings before
  termios raw;    // its settings while the program runs
};
RawMode state;

// Reads one byte from `fd`; see readTerminal.
ReadResult readByte(int fd, std::uint8_t& byte, int timeoutMs) {
  for (;;) {
    if (interruptPending()) return ReadResult::Interrupt;
    pollfd fds[2] = {{fd, POLLIN, 0}, {interruptWakeDescriptor(), POLLIN, 0}};
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return ReadResult::EndOfInput;
    if (ready == 0) return ReadResult::Timeout;
    if (fds[1].revents != 0) continue;  // the interrupt: reported at the top
    if (fds[0].revents & POLLNVAL) return ReadResult::EndOfInput;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return ReadResult::Byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return ReadResult::EndOfInput;
  }
}

// Writes all of `size` bytes; retries on EINTR.
bool writeAll(int fd, const char* p, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Saves the settings of terminal `fd` and switches it to raw input.
bool enterRawMode(int fd) {
  termios t;
  if (::tcgetattr(fd, &t) < 0) return false;
  state.saved = t;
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

  // TCSANOW keeps what was typed before the program started.
  if (::tcsetattr(fd, TCSANOW, &t) < 0) return false;
  state.raw = t;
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
  return true;
}

void restoreTerminal() noexcept {
  if (state.fd >= 0) ::tcsetattr(state.fd, TCSANOW, &state.saved);
}

void resumeRawMode() noexcept {
  if (state.fd >= 0) ::tcsetattr(state.fd, TCSANOW, &state.raw);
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
  return state.fd >= 0 && writeAll(state.fd, bytes.data(), bytes.size());
}

void clearTerminal() noexcept {
  // Default colours (no blinking), cursor home, every cell blank.
  writeTerminal("\x1b[0m\x1b[H\x1b[2J");
}

ReadResult readTerminal(std::uint8_t& byte, int timeoutMs) noexcept {
  if (state.fd < 0) return ReadResult::EndOfInput;
  return readByte(state.fd, byte, timeoutMs);
}

ReadResult readStandardInput(std::uint8_t& byte) noexcept {
  return readByte(StandardInput, byte, -1);
}

}  // namespace host
