#include "console/console.hpp"

#include <algorithm>

#include "console/devices.hpp"
#include "console/keys.hpp"
#include "console/line_editor.hpp"
#include "host/process.hpp"
#include "host/terminal.hpp"

namespace console {

Console::Console(Device& device, const TerminalEncoding& encoding, BreakAction onBreak)
    : device_(device), encoding_(encoding), onBreak_(onBreak) {
  if (!device_.interactive()) return;
  const DeviceSize size = device_.size();
  screen_.emplace(size.columns > 0 ? size.columns : DefaultColumns,
                  size.rows > 0 ? size.rows : DefaultRows);
}

// ============================================================================
// Output
// ============================================================================

void Console::send() {
  if (deviceLength_ > 0) device_.write({deviceBytes_.data(), deviceLength_});
  deviceLength_ = 0;
}

void Console::emit(std::string_view bytes) {
  if (deviceLength_ + bytes.size() > deviceBytes_.size()) send();
  bytes.copy(deviceBytes_.data() + deviceLength_, bytes.size());
  deviceLength_ += bytes.size();
}

// Code page 866 bytes through the screen, and what the device must do for
// each; headless, plain text: glyphs and line ends only. Sent in one write.
void Console::show(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) {
    if (!screen_) {
      if (b == 10) {
        emit("\n");
      } else if (b != 7 && b != 8 && b != 13) {
        emit(encoding_.glyphs[b].view());
      }
      continue;
    }
    switch (screen_->show(b)) {
      case Effect::None: break;
      case Effect::Bell: emit("\a"); break;
      case Effect::Left: emit("\b"); break;
      case Effect::LineFeed: emit("\n"); break;
      case Effect::Return: emit("\r"); break;
      case Effect::Glyph: emit(encoding_.glyphs[b].view()); break;
      case Effect::GlyphAndWrap:
        // A terminal would hold the wrap back until the next glyph; the
        // screen moves on at once, so the terminal is told to.
        emit(encoding_.glyphs[b].view());
        emit("\r\n");
        break;
    }
  }
  send();
}

// Shows the output buffer, then looks for a pending break.
void Console::flush() {
  show({buffer_.data(), buffered_});
  buffered_ = 0;
  testBreak();
}

void Console::clearScreen() {
  if (!screen_) return;
  screen_->clear();
  send();
  device_.clear();
}

host::IoResult Console::writeText(std::span<const std::uint8_t> text) {
  for (const std::uint8_t b : text) {
    if (buffered_ == buffer_.size()) flush();
    buffer_[buffered_++] = b;
  }
  return 0;
}

host::IoResult Console::writeLineEnd() {
  static constexpr std::uint8_t LineEnd[] = {13, 10};
  writeText(LineEnd);
  flush();
  return 0;
}

// ============================================================================
// Break
// ============================================================================

void Console::testBreak() {
  if (breaking_ || !device_.breakPending()) return;
  breaking_ = true;
  device_.clearBreak();
  device_.discardInput();
  static constexpr std::uint8_t Caret[] = {'^', 'C', 13, 10};
  show(Caret);
  onBreak_();
  breaking_ = false;  // the action came back (only a test's does): the break is over
}

// ============================================================================
// Input
// ============================================================================

host::IoResult Console::readLine() {
  if (buffered_ > 0) flush();  // the user sees everything written before the wait
  if (screen_) {
    readEditedLine();
  } else {
    readPlainLine();
  }
  return 0;
}

void Console::readEditedLine() {
  LineEditor editor({earlier_.data(), earlierLength_});
  KeyDecoder decoder(device_.eraseCharacter(), encoding_);
  for (;;) {
    std::uint8_t byte = 0;
    std::optional<Key> key;
    switch (device_.read(byte, decoder.waitMs())) {
      case Input::Byte: key = decoder.feed(byte); break;
      case Input::Timeout: key = decoder.expire(); break;
      case Input::End: key = key::Enter; break;  // nobody can press Enter any more
      case Input::Interrupt:                     // the break test below finds it
      case Input::Resized:
      case Input::Continued: break;
    }
    bool done = false;
    if (key) {
      const LineEditor::Step step = editor.apply(*key);
      show(step.echo);
      done = step.done;
    }
    testBreak();  // after each key read and the output it made
    if (done) {
      // Kept for Ctrl-D and Ctrl-F of a later read; the program reads only
      // one line, so they find nothing, but that is what the keys do.
      const std::span<const std::uint8_t> line = editor.line();
      earlierLength_ = line.size() - 2;  // without CR LF
      std::copy_n(line.begin(), earlierLength_, earlier_.begin());
      return;
    }
  }
}

void Console::readPlainLine() {
  for (;;) {
    std::uint8_t byte = 0;
    const Input in = device_.read(byte, -1);
    testBreak();
    if (in == Input::End || (in == Input::Byte && byte == '\n')) return;
  }
}

void Console::close() {
  if (closed_) return;
  closed_ = true;
  show({buffer_.data(), buffered_});
  buffered_ = 0;
  device_.restore();
}

// ============================================================================
// The program's console
// ============================================================================

namespace {

// Global because the termination reaches the console from signal handlers,
// which take no arguments: `active` is the one pointer they use.
struct ProgramConsole {
  TerminalDevice terminal;             // when there is a terminal
  HeadlessDevice headless;             // when there is none
  TerminalEncoding encoding;           // of the user's locale
  std::optional<Console> console;      // made by install
  Console* volatile active = nullptr;  // the console in use, for the signal path
};
ProgramConsole program;

}  // namespace

void install(Device& device, const TerminalEncoding& encoding, BreakAction onBreak) {
  program.active = nullptr;
  program.console.emplace(device, encoding, onBreak);
  program.active = &*program.console;
}

void startUp(BreakAction onBreak) {
  program.encoding = encodingFor(host::localeCodeset());
  Device& device = host::openTerminal() ? static_cast<Device&>(program.terminal)
                                        : static_cast<Device&>(program.headless);
  install(device, program.encoding, onBreak);
}

void clearScreen() { program.active->clearScreen(); }

host::IoResult writeText(std::span<const std::uint8_t> text) {
  return program.active->writeText(text);
}

host::IoResult writeLineEnd() { return program.active->writeLineEnd(); }

host::IoResult readLine() { return program.active->readLine(); }

void close() {
  if (Console* const console = program.active) console->close();
}

}  // namespace console
