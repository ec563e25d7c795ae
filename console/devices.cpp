/*
 * Carries the Device interface over to the host layer's free functions; neither device keeps state
 * of its own. What a read brings passes through inputOf, which turns the host's result into the
 * console's Input for both devices. The pending break lives in the host too, so both devices
 * report and clear the same one.
 */
#include "console/devices.hpp"

#include "host/process.hpp"
#include "host/signals.hpp"
#include "host/terminal.hpp"

namespace console {

namespace {

Input inputOf(host::ReadResult r) {
  switch (r) {
    case host::ReadResult::Byte: return Input::Byte;
    case host::ReadResult::Timeout: return Input::Timeout;
    case host::ReadResult::Interrupt: return Input::Interrupt;
    case host::ReadResult::Resized: return Input::Resized;
    case host::ReadResult::Continued: return Input::Continued;
    case host::ReadResult::EndOfInput: return Input::End;
  }
  // Reached just for a value outside the enumerators, which then counts as the end of input rather
  // than as a byte.
  return Input::End;
}

}  // namespace

void TerminalDevice::write(std::string_view bytes) { host::writeTerminal(bytes); }

Input TerminalDevice::read(std::uint8_t& byte, int timeoutMs) {
  return inputOf(host::readTerminal(byte, timeoutMs));
}

void TerminalDevice::discardInput() { host::discardInput(); }

std::size_t TerminalDevice::typedAhead() { return host::typedAhead(); }

DeviceSize TerminalDevice::size() {
  const host::TerminalSize s = host::terminalSize();
  return {s.columns, s.rows};
}

void TerminalDevice::clear() { host::clearTerminal(); }

bool TerminalDevice::plain() const { return host::plainTerminal(); }

void TerminalDevice::pasteMode(bool on) { host::setPasteMode(on); }

std::uint8_t TerminalDevice::eraseCharacter() { return host::eraseCharacter(); }

bool TerminalDevice::breakPending() { return host::interruptPending(); }

void TerminalDevice::clearBreak() { host::clearInterrupt(); }

void TerminalDevice::restore() { host::restoreTerminal(); }

void TerminalDevice::restoreAtEnd() { host::endTerminal(); }

bool TerminalDevice::outputStopped() { return host::terminalStopped(); }

void HeadlessDevice::write(std::string_view bytes) {
  host::writeStandardError(bytes.data(), bytes.size());
}

// The time limit has no effect here: the wait is whatever the host's read of standard input takes,
// so a caller cannot count on Timeout coming after `timeoutMs`.
Input HeadlessDevice::read(std::uint8_t& byte, int) {
  return inputOf(host::readStandardInput(byte));
}

bool HeadlessDevice::breakPending() { return host::interruptPending(); }

void HeadlessDevice::clearBreak() { host::clearInterrupt(); }

}  // namespace console
