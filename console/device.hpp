// What the console talks to: a screen and keyboard that take and give
// bytes. The program's devices are the terminal and, without one, the
// standard streams (console/devices.hpp); tests script their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

struct DeviceSize {
  int columns;  // 0 when the device reports none
  int rows;
};

// What a read brought.
enum class Input {
  Byte,       // the next byte typed
  Timeout,    // nothing came in the time given
  Interrupt,  // the break key was pressed; nothing was read
  Resized,    // the screen changed its size; nothing was read
  Continued,  // the program was stopped and has been continued; nothing was read
  End,        // no more input will come
};

class Device {
 public:
  virtual ~Device() = default;

  // True for a screen that the console draws on; false for plain lines out
  // and in (no screen, no line editor).
  virtual bool interactive() const = 0;

  // Shows `bytes`, already in the device's encoding; unchecked, as console
  // output has no failure to report.
  virtual void write(std::string_view bytes) = 0;

  // The next byte, waiting at most `timeoutMs` milliseconds (-1: without
  // limit); Interrupt at once while a break is pending.
  virtual Input read(std::uint8_t& byte, int timeoutMs) = 0;

  // Throws away the keys typed but not yet read.
  virtual void discardInput() = 0;

  // How many bytes were typed and are not read yet; 0 where it cannot be told.
  virtual std::size_t typedAhead() { return 0; }

  // The screen's size now.
  virtual DeviceSize size() = 0;

  // Every cell blank in the text attribute, the cursor in the top-left corner.
  virtual void clear() = 0;

  // True for a screen that only prints (TERM=dumb): clear does nothing there
  // and what was drawn cannot be drawn again in place.
  virtual bool plain() const { return false; }

  // Turns the marking of pastes on or off (the console keeps it on while it
  // reads a line); restore turns it off. Nothing where a paste cannot be told
  // from typing.
  virtual void pasteMode(bool) {}

  // The byte the keyboard sends for Backspace besides DEL and Ctrl-H.
  virtual std::uint8_t eraseCharacter() = 0;

  // The pending break: set by the break key, cleared only by clearBreak.
  virtual bool breakPending() = 0;
  virtual void clearBreak() = 0;

  // Puts the device back as it was found. Must be safe in a signal handler.
  virtual void restore() = 0;

  // As restore, for an end of the program from a signal handler: nothing
  // waits on the device, and what it has not shown yet may be dropped.
  virtual void restoreAtEnd() { restore(); }

  // The device takes no more output now (a terminal that stopped reading).
  virtual bool outputStopped() { return false; }
};

}  // namespace console
