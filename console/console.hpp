// The console: the text screen and the keyboard, here the controlling
// terminal, opened itself: redirecting standard input or output changes
// nothing it shows or reads. Only without a terminal is the console
// headless: text goes to standard error as plain lines in the locale's
// encoding and lines are read from standard input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/device.hpp"
#include "console/display.hpp"
#include "console/encoding.hpp"
#include "host/io_result.hpp"

namespace console {

// Ends the program after a break. The program's action never returns; when
// a test's does, the console goes on as if the break had not come.
using BreakAction = void (*)();

// The result of console output and input when the screen found no memory
// for what it must hold. Nothing else makes them fail.
inline constexpr host::IoResult OutOfMemory = 203;

// Code page 866 text on a device: the output buffer, the line read with the
// line editor, and the break tests; the display draws it.
class Console {
 public:
  static constexpr std::size_t BufferSize = 128;
  static constexpr int PasteGapMs = 1000;  // a pause this long ends a paste

  // A console on `device`, glyphs shown and typed characters read in
  // `encoding`; `onBreak` is called when a pending break is found. The
  // window is the device's whole screen.
  Console(Device& device, const TerminalEncoding& encoding, BreakAction onBreak);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Fills the window with blanks in the text attribute and puts the cursor at
  // its top-left corner. Nothing happens headless.
  void clearScreen();

  // Appends text to the 128-byte output buffer; a full buffer is shown
  // before the next byte goes in, and the break is tested.
  void writeText(std::span<const std::uint8_t> text);

  // Appends CR LF, shows the buffer at once and tests the break. 0, or
  // OutOfMemory when text since the last result could not all be shown.
  host::IoResult writeLineEnd();

  // Shows what is buffered, then reads one line with the line editor and
  // throws it away. Enter ends it; so does the end of input (a terminal
  // hung up or taken away, standard input at its end). Meanwhile pastes are
  // marked, so that a pasted line end is text and not Enter; after a resize
  // the screen takes the new size, and after a resize or a continue what
  // the console has shown is drawn again (on a plain device: the cursor's
  // row, after a continue). 0, or OutOfMemory, which ends the line.
  host::IoResult readLine();

  // Shows any pending output and puts the device back; the console takes no
  // more output afterwards. A second call, or one after abandon, does
  // nothing.
  void close();

  // As close, for an end of the program from a signal handler (and for a
  // break on a device that takes no more output): the device is put back at
  // once, the pending output dropped; nothing goes through the screen,
  // nothing is allocated, nothing waits on the device.
  void abandon();

 private:
  void show(std::span<const std::uint8_t> bytes);
  void flush();
  void testBreak();
  host::IoResult takeResult();
  void readEditedLine();
  void readPlainLine();

  Device& device_;
  const TerminalEncoding& encoding_;               // typed characters in
  Display display_;                                // the screen and its drawing
  BreakAction onBreak_;                            // ends the program after a break
  std::array<std::uint8_t, BufferSize> buffer_{};  // the output buffer, code page 866
  std::size_t buffered_ = 0;                       // bytes in it
  host::IoResult failed_ = 0;                      // OutOfMemory since the last result
  bool breaking_ = false;                          // a break is being shown: look for no other
  volatile bool closed_ = false;                   // close has begun
};

// The program's console, one for the whole run. The signal path reaches it
// through the one pointer that install sets.

// Console start-up: opens the controlling terminal and switches it to raw
// input, with the whole screen as the window (80 x 25 if it reports no size)
// and the terminal's default colours as the text attribute; without a
// terminal the console is headless. Call once, before anything else here.
void startUp(BreakAction onBreak);

// Makes a console on `device` the program's console (what startUp does with
// the real devices; tests give their own). The device must outlive it.
void install(Device& device, const TerminalEncoding& encoding, BreakAction onBreak);

void clearScreen();
void writeText(std::span<const std::uint8_t> text);
host::IoResult writeLineEnd();
host::IoResult readLine();

// Closes the program's console, if there is one.
void close();

// Abandons the program's console, if there is one (see Console::abandon).
// Safe in a signal handler.
void abandon();

}  // namespace console
