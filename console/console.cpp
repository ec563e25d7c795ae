#include "console/console.hpp"

#include <algorithm>
#include <chrono>
#include <new>

#include "console/devices.hpp"
#include "console/keys.hpp"
#include "console/line_editor.hpp"
#include "host/process.hpp"
#include "host/terminal.hpp"

namespace console {

Console::Console(Device& device, const TerminalEncoding& encoding, BreakAction onBreak)
    : device_(device), encoding_(encoding), display_(device, encoding), onBreak_(onBreak) {}

// ============================================================================
// Output
// ============================================================================

// Shows code page 866 bytes; a screen without memory for them is kept as
// the next result.
void Console::show(std::span<const std::uint8_t> bytes) {
  try {
    display_.show(bytes);
  } catch (const std::bad_alloc&) {
    failed_ = OutOfMemory;
  }
}

// Shows the output buffer, then looks for a pending break.
void Console::flush() {
  show({buffer_.data(), buffered_});
  buffered_ = 0;
  testBreak();
}

host::IoResult Console::takeResult() {
  const host::IoResult result = failed_;
  failed_ = 0;
  return result;
}

void Console::clearScreen() { display_.clear(); }

void Console::writeText(std::span<const std::uint8_t> text) {
  for (const std::uint8_t b : text) {
    if (buffered_ == buffer_.size()) flush();
    buffer_[buffered_++] = b;
  }
}

host::IoResult Console::writeLineEnd() {
  static constexpr std::uint8_t LineEnd[] = {13, 10};
  writeText(LineEnd);
  flush();
  return takeResult();
}

// ============================================================================
// Break
// ============================================================================

void Console::testBreak() {
  if (breaking_ || !device_.breakPending()) return;
  breaking_ = true;
  device_.clearBreak();
  device_.discardInput();
  if (device_.outputStopped()) {
    // A terminal that has stopped reading (a frozen window, a stalled link)
    // would hold the echo, and the end after it, for good: the break ends
    // as a signal does, the device put back at once, what is queued for it
    // dropped so that the end of paste mode reaches it.
    abandon();
  } else {
    static constexpr std::uint8_t Caret[] = {'^', 'C', 13, 10};
    show(Caret);
  }
  onBreak_();
  breaking_ = false;  // the action came back (only a test's does): the break is over
}

// ============================================================================
// Input
// ============================================================================

host::IoResult Console::readLine() {
  if (buffered_ > 0) flush();  // the user sees everything written before the wait
  if (display_.drawn()) {
    device_.pasteMode(true);  // a paste is told from typing while the line is edited
    readEditedLine();
    device_.pasteMode(false);
  } else {
    readPlainLine();
  }
  return takeResult();
}

void Console::readEditedLine() {
  using Clock = std::chrono::steady_clock;
  LineEditor editor;
  KeyDecoder decoder(device_.eraseCharacter(), encoding_);
  // The keys typed before the wait began (while the file was written) came
  // apart from each other, however close they lie now: an Esc among them is
  // the Esc key, whatever follows it.
  std::size_t typedAhead = device_.typedAhead();
  // When the wait for the rest of a key (after Esc, inside a sequence or a
  // character) or of a paste ends: counted from the byte that began it, so
  // that the wake-ups of a resize or a signal do not put it off.
  std::optional<Clock::time_point> deadline;
  while (failed_ == 0) {
    int wait = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    std::uint8_t byte = 0;
    Keys keys;
    // The wait after a lone Esc that has run out while the program was busy
    // (drawing after a resize) is over: a byte that came after it is a key
    // of its own, not the rest of an Alt key. The rest of a sequence, a
    // character or a paste is still looked for: it was sent with its start.
    const bool escapeOver = wait == 0 && decoder.afterEscape();
    const Input in = escapeOver ? Input::Timeout : device_.read(byte, wait);
    switch (in) {
      case Input::Byte:
        keys = decoder.feed(byte, typedAhead > 0);
        if (typedAhead > 0) --typedAhead;
        break;
      case Input::Timeout:
        keys = decoder.expire();
        // A paste comes in one burst: a pause ends one whose end marker was lost.
        if (keys.empty() && editor.pasting()) keys.push(key::PasteEnd);
        break;
      case Input::End: keys.push(key::Enter); break;  // nobody can press Enter any more
      case Input::Interrupt: break;                   // the break test below finds it
      case Input::Resized:
      case Input::Continued:
        try {
          display_.takeSize();  // after a continue: the resizes while stopped went to the shell
        } catch (const std::bad_alloc&) {
          failed_ = OutOfMemory;
        }
        // A plain device has nothing to draw again for a resize.
        if (in == Input::Continued || !device_.plain()) display_.redraw();
        break;
    }
    bool done = false;
    for (const Key k : keys) {
      const LineEditor::Step step = editor.apply(k);
      show(step.echo);
      done = step.done;
      if (done || failed_ != 0) break;
    }
    if (in == Input::Byte || in == Input::Timeout) {
      const int ms = decoder.waitMs() >= 0 ? decoder.waitMs() : editor.pasting() ? PasteGapMs : -1;
      deadline =
          ms >= 0 ? std::optional(Clock::now() + std::chrono::milliseconds(ms)) : std::nullopt;
    }
    testBreak();  // after each key read and the output it made
    if (done) return;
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

void Console::abandon() {
  if (closed_) return;
  closed_ = true;
  device_.restoreAtEnd();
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

void writeText(std::span<const std::uint8_t> text) { program.active->writeText(text); }

host::IoResult writeLineEnd() { return program.active->writeLineEnd(); }

host::IoResult readLine() { return program.active->readLine(); }

void close() {
  if (Console* const console = program.active) console->close();
}

void abandon() {
  if (Console* const console = program.active) console->abandon();
}

}  // namespace console
