/*
 * Feeds a fixed table of key sequences to a live terminal session and compares the screen with
 * each case's expected text. Text typed first must appear before the keys under test are sent, so
 * those keys act on a line that the editor has already drawn.
 */
#include "tests/support/editor_keys.hpp"

#include <gtest/gtest.h>

namespace support {

const std::vector<EditorKeys>& editorKeys() {
  static const std::vector<EditorKeys> cases = {
      {"130 characters keep 126", "", std::string(130, 'y'), std::string(126, 'y')},
      {"Esc erases the typed characters", "abc", "\x1b", ""},
      {"Backspace as DEL and as Ctrl-H", "abcd", "\x7f\x08", "ab"},
      {"cursor and function keys are ignored", "a", "\x1b[A\x1b[1;5D\x1bOP\x1b[15~\x1b[2~b", "ab"},
      {"other terminals' sequences are ignored whole", "x",
       "\x1bO2P\x1bO1;5Q\x1b\x1b[A\x1b\x1bOP\x1b[8$\x1b[2^y", "xy", false},
      {"Ctrl-S reaches the editor, no flow control", "abc", "\x13", "ab", false},
      // The terminal's own suspend and quit keys would stop or end wine itself.
      {"Ctrl-Z and Ctrl-\\ are ignored", "a",
       "\x1a\x1c"
       "b",
       "ab", false},
      {"a Cyrillic word", "", "Привет", "Привет"},
      {"Backspace takes a whole character", "Жук", "\x7f", "Жу"},
      {"a character outside code page 866 is ignored", "a", "€😀b", "ab"},
  };
  return cases;
}

void typeEditorKeys(TerminalSession& t, const EditorKeys& c) {
  // row() counts from 0 and drops trailing blanks, so a text that wraps reads as one string,
  // without the rest of the screen line.
  const auto shown = [&] { return t.row(1) + t.row(2); };
  ASSERT_TRUE(t.waitForPrompt()) << c.name << "\n" << t.screen();
  t.type(c.first);
  ASSERT_TRUE(t.waitFor([&] { return shown() == c.first; })) << c.name << ": " << shown();
  t.type(c.keys);
  // An Esc needs its moment alone before Enter comes.
  EXPECT_TRUE(t.waitFor([&] { return shown() == c.shown; })) << c.name << ": " << shown();
  t.type("\r");
  // wait() also drains the terminal, so the next check sees the final screen.
  EXPECT_EQ(t.wait(), 0) << c.name;
  EXPECT_EQ(shown(), c.shown) << c.name;
}

}  // namespace support
