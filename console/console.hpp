// The console: the text screen and the keyboard, here the controlling
// terminal, never standard input or output. Without a terminal the console
// is headless: text goes to standard error as plain lines in the locale's
// encoding and lines are read from standard input.
#pragma once

#include <cstdint>
#include <span>

namespace console {

// The I/O result of a console operation: always 0, console text cannot fail.
using IoResult = std::uint16_t;

// Ends the program after a break; must not return.
using BreakAction = void (*)();

// Console start-up: opens the controlling terminal and switches it to raw
// input, takes the screen size from it (80 x 25 if it reports none) with the
// whole screen as the window and the terminal's default colours as the text
// attribute. Without a terminal the console is headless. `onBreak` is called
// when a pending break is found. Call once, before anything else here.
void startUp(BreakAction onBreak);

// Fills the window with blanks in the text attribute and puts the cursor at
// its top-left corner. Nothing happens headless.
void clearScreen();

// Appends code page 866 text to the 128-byte output buffer; the buffer is
// shown whenever it is full.
IoResult writeText(std::span<const std::uint8_t> text);

// Appends CR LF and shows the buffer at once.
IoResult writeLineEnd();

// Reads one line with the line editor and throws it away. Enter ends it;
// so does the end of input (a terminal hung up, standard input at its end).
IoResult readLine();

// Shows any pending output and puts the terminal settings back; the console
// is closed afterwards. Safe in a signal handler; a second call does nothing.
void close();

}  // namespace console
