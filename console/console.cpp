#include "console/console.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "console/encoding.hpp"
#include "console/keys.hpp"
#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "host/process.hpp"
#include "host/signals.hpp"
#include "host/terminal.hpp"

namespace console {

namespace {

constexpr int DefaultColumns = 80;
constexpr int DefaultRows = 25;
constexpr std::size_t BufferSize = 128;

enum class Device {
  None,      // before start-up and after close
  Terminal,  // the controlling terminal, in raw mode
  Headless,  // standard error out, standard input in
};

struct ConsoleState {
  Device device = Device::None;                    // where console text goes
  int input = -1;                                  // where keys come from
  int output = -1;                                 // where text goes
  std::optional<Screen> screen;                    // the terminal's screen, as shown so far
  TerminalEncoding encoding;                       // glyphs out, typed characters in
  std::uint8_t erase = 0x7F;                       // the terminal's erase character
  std::array<std::uint8_t, BufferSize> buffer{};   // the output buffer, code page 866
  std::size_t buffered = 0;                        // bytes in it
  std::array<char, 2048> wire{};                   // device bytes, sent with one write
  std::size_t wired = 0;                           // bytes in it
  std::array<std::uint8_t, BufferSize> earlier{};  // the last line read, for recall
  std::size_t earlierLength = 0;                   // its characters, without CR LF
  BreakAction onBreak = nullptr;                   // ends the program after a break
  bool breaking = false;                           // a break is being shown: look for no other
};
ConsoleState state;

// ============================================================================
// Output
// ============================================================================

void send() {
  if (state.wired > 0) host::writeAll(state.output, state.wire.data(), state.wired);
  state.wired = 0;
}

void emit(std::string_view bytes) {
  if (state.wired + bytes.size() > state.wire.size()) send();
  bytes.copy(state.wire.data() + state.wired, bytes.size());
  state.wired += bytes.size();
}

// One byte through the screen, and what the terminal must do for it.
void showOnTerminal(std::uint8_t byte) {
  switch (state.screen->show(byte)) {
    case Effect::None: break;
    case Effect::Bell: emit("\a"); break;
    case Effect::Left: emit("\b"); break;
    case Effect::LineFeed: emit("\n"); break;
    case Effect::Return: emit("\r"); break;
    case Effect::Glyph: emit(state.encoding.glyphs[byte].view()); break;
    case Effect::GlyphAndWrap:
      // The terminal would wait with the wrap until the next glyph; the
      // screen moves on at once, so the terminal is told to.
      emit(state.encoding.glyphs[byte].view());
      emit("\r\n");
      break;
  }
}

// Plain text: glyphs and line ends only.
void showHeadless(std::uint8_t byte) {
  switch (byte) {
    case 7:
    case 8:
    case 13: break;
    case 10: emit("\n"); break;
    default: emit(state.encoding.glyphs[byte].view());
  }
}

void showBytes(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    if (state.device == Device::Terminal) {
      showOnTerminal(b);
    } else if (state.device == Device::Headless) {
      showHeadless(b);
    }
  }
  send();
}

void testBreak();

// Shows the output buffer, then looks for a pending break.
void flush() {
  showBytes({state.buffer.data(), state.buffered});
  state.buffered = 0;
  testBreak();
}

// ============================================================================
// Break
// ============================================================================

void testBreak() {
  if (state.breaking || !host::interruptPending()) return;
  state.breaking = true;
  host::clearInterrupt();
  if (state.device == Device::Terminal) host::discardInput(state.input);
  static constexpr std::uint8_t Caret[] = {'^', 'C', 13, 10};
  showBytes(Caret);
  if (state.onBreak != nullptr) state.onBreak();
  state.breaking = false;  // no break action: the console simply goes on
}

// ============================================================================
// Input
// ============================================================================

void rememberLine(std::span<const std::uint8_t> line) {
  state.earlierLength = line.size() >= 2 ? line.size() - 2 : 0;  // without CR LF
  std::copy_n(line.begin(), state.earlierLength, state.earlier.begin());
}

void readTerminalLine() {
  LineEditor editor({state.earlier.data(), state.earlierLength});
  KeyDecoder decoder(state.erase, state.encoding);
  for (;;) {
    std::uint8_t byte = 0;
    std::optional<Key> key;
    switch (host::readByte(state.input, byte, decoder.waitMs())) {
      case host::ReadResult::Byte: key = decoder.feed(byte); break;
      case host::ReadResult::Timeout: key = decoder.expire(); break;
      case host::ReadResult::Interrupt:
        testBreak();
        if (host::interruptPending()) return;  // no break action to end the program
        continue;
      case host::ReadResult::EndOfInput:
        key = key::Enter;  // the terminal is gone: nobody can press Enter any more
        break;
    }
    if (key) {
      const LineEditor::Step step = editor.apply(*key);
      showBytes(step.echo);
      if (step.done) {
        rememberLine(editor.line());
        testBreak();
        return;
      }
    }
    testBreak();
  }
}

void readHeadlessLine() {
  for (;;) {
    std::uint8_t byte = 0;
    const host::ReadResult r = host::readByte(state.input, byte, -1);
    if (r == host::ReadResult::Interrupt) {
      testBreak();
      if (host::interruptPending()) return;
      continue;
    }
    testBreak();
    if (r != host::ReadResult::Byte || byte == '\n') return;
  }
}

}  // namespace

// ============================================================================
// Operations
// ============================================================================

void startUp(BreakAction onBreak) {
  state.onBreak = onBreak;
  state.encoding = encodingFor(host::localeCodeset());
  const int tty = host::openTerminal();
  if (tty >= 0 && host::enterRawMode(tty)) {
    state.device = Device::Terminal;
    state.input = state.output = tty;
    state.erase = host::eraseCharacter();
    const host::TerminalSize size = host::terminalSize(tty);
    state.screen.emplace(size.columns > 0 ? size.columns : DefaultColumns,
                         size.rows > 0 ? size.rows : DefaultRows);
    return;
  }
  if (tty >= 0) host::closeTerminal(tty);
  state.device = Device::Headless;
  state.input = host::StandardInput;
  state.output = host::StandardError;
}

void clearScreen() {
  if (state.device != Device::Terminal) return;
  state.screen->clear();
  // Default colours (no blinking), cursor home, every cell blank.
  emit("\x1b[0m\x1b[H\x1b[2J");
  send();
}

IoResult writeText(std::span<const std::uint8_t> text) {
  for (const std::uint8_t b : text) {
    if (state.buffered == state.buffer.size()) flush();
    state.buffer[state.buffered++] = b;
  }
  return 0;
}

IoResult writeLineEnd() {
  static constexpr std::uint8_t LineEnd[] = {13, 10};
  writeText(LineEnd);
  flush();
  return 0;
}

IoResult readLine() {
  if (state.buffered > 0) flush();  // the user sees everything written before the wait
  if (state.device == Device::Terminal) {
    readTerminalLine();
  } else if (state.device == Device::Headless) {
    readHeadlessLine();
  }
  return 0;
}

void close() {
  if (state.device == Device::None) return;
  state.breaking = true;  // closing: a late break changes nothing any more
  showBytes({state.buffer.data(), state.buffered});
  state.buffered = 0;
  if (state.device == Device::Terminal) host::restoreTerminal();
  state.device = Device::None;
}

}  // namespace console
