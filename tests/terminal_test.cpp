// The console on a real pseudo-terminal, read back through libvterm.
#include "tests/support/terminal.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/support/program.hpp"

namespace {

using support::TempDir;
using support::TerminalSession;

const std::string CompletionLine = "Файл Graphic.GRF заполнен!";

// A screen full of text in blinking red, the pen still set that way.
std::string fullScreen(int rows) {
  std::string s = "\x1b[5;31m";
  for (int r = 0; r < rows; ++r)
    s += "old text old text old text old text " + std::to_string(r) + "\r\n";
  return s;
}

struct Session {
  TempDir dir;
  TerminalSession terminal;
  explicit Session(TerminalSession::Options o = {})
      : terminal([&] {
          o.directory = dir.path();
          return o;
        }()) {}
};

TEST(Terminal, ClearsTheScreenShowsTheLineAndEndsAfterEnter) {
  Session s({.before = fullScreen(30)});
  ASSERT_TRUE(s.terminal.waitForPrompt()) << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(0), CompletionLine);
  for (int r = 1; r < 25; ++r) EXPECT_EQ(s.terminal.row(r), "") << "row " << r;
  EXPECT_EQ(s.terminal.cursor().row, 1);
  EXPECT_EQ(s.terminal.cursor().col, 0);

  // The terminal's default colours, never blinking, in the line and the blanks.
  for (int c : {0, 5, 30}) {
    const VTermScreenCell cell = s.terminal.cell(0, c);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) << c;
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << c;
    EXPECT_FALSE(cell.attrs.blink) << c;
  }

  s.terminal.type("hello\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), "hello");
  EXPECT_EQ(s.terminal.cursor().row, 2);
  EXPECT_EQ(s.terminal.cursor().col, 0);
  EXPECT_EQ(std::filesystem::file_size(s.dir / "Graphic.GRF"), 7560u);
}

TEST(Terminal, LineEditorKeys) {
  struct Case {
    const char* name;
    std::string first;  // typed, and waited for on the screen
    std::string keys;   // typed next
    std::string shown;  // rows 2 and 3 together afterwards, and after Enter
  };
  const Case cases[] = {
      {"130 characters keep 126", "", std::string(130, 'y'), std::string(126, 'y')},
      {"Esc erases the typed characters", "abc", "\x1b", ""},
      {"Backspace as DEL and as Ctrl-H", "abcd", "\x7f\x08", "ab"},
      {"cursor and function keys are ignored", "a", "\x1b[A\x1b[1;5D\x1bOP\x1b[15~\x1b[2~b", "ab"},
      {"Ctrl-Z and Ctrl-\\ are ignored", "a",
       "\x1a\x1c"
       "b",
       "ab"},
      {"a Cyrillic word", "", "Привет", "Привет"},
      {"Backspace takes a whole character", "Жук", "\x7f", "Жу"},
  };
  for (const Case& c : cases) {
    Session s;
    const auto shown = [&] { return s.terminal.row(1) + s.terminal.row(2); };
    ASSERT_TRUE(s.terminal.waitForPrompt()) << c.name;
    s.terminal.type(c.first);
    ASSERT_TRUE(s.terminal.waitFor([&] { return shown() == c.first; })) << c.name;
    s.terminal.type(c.keys);
    // An Esc needs its moment alone before Enter comes.
    EXPECT_TRUE(s.terminal.waitFor([&] { return shown() == c.shown; }))
        << c.name << ": " << shown();
    s.terminal.type("\r");
    EXPECT_EQ(s.terminal.wait(), 0) << c.name;
    EXPECT_EQ(shown(), c.shown) << c.name;
  }
}

TEST(Terminal, TypedLineWrapsOnANarrowTerminal) {
  Session s({.columns = 20, .rows = 6});
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "олнен!"; }))
      << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(0), "Файл Graphic.GRF зап");
  s.terminal.type(std::string(45, 'w'));
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(4) == std::string(5, 'w'); }))
      << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(2), std::string(20, 'w'));
  EXPECT_EQ(s.terminal.cursor().col, 5);
  s.terminal.type("\x7f\x7f\x7f\x7f\x7f\x7f");  // back over the edge: stops at the left edge
  s.terminal.waitFor([&] { return s.terminal.row(4).empty(); });
  EXPECT_EQ(s.terminal.cursor().row, 4);
  EXPECT_EQ(s.terminal.cursor().col, 0);
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
}

TEST(Terminal, ATerminalWithoutASizeIs80By25) {
  Session s({.columns = 100, .reportsSize = false});  // the emulator is wider than 80
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type(std::string(85, 'q'));
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(2) == "qqqqq"; }))
      << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(1), std::string(80, 'q'));
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.cursor().row, 3);
}

TEST(Terminal, BreakDuringTheWaitEndsWith255AndNothingOnStandardOutput) {
  const TempDir out;
  Session s({.standardOutput = out / "stdout"});
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type("abc");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; }));
  s.terminal.type("\x03");  // the terminal's interrupt character
  EXPECT_EQ(s.terminal.wait(), 255);
  EXPECT_EQ(s.terminal.row(1), "abc^C");
  EXPECT_EQ(s.terminal.cursor().row, 2);
  EXPECT_EQ(support::readFile(out / "stdout"), "");
  EXPECT_TRUE(support::sameSettings(s.terminal.settings(), s.terminal.initialSettings()));
}

TEST(Terminal, BreakDuringTheSampleLoopLetsTheFileBeFinished) {
  Session s({.environment = support::withWriteShim({{"SHIM_DELAY_US", "500"}})});
  ASSERT_TRUE(s.terminal.waitFor([&] { return std::filesystem::exists(s.dir / "Graphic.GRF"); }));
  s.terminal.type("\x03");
  EXPECT_EQ(s.terminal.wait(), 255);
  EXPECT_EQ(s.terminal.row(0), CompletionLine);
  EXPECT_EQ(s.terminal.row(1), "^C");
  EXPECT_EQ(std::filesystem::file_size(s.dir / "Graphic.GRF"), 7560u);
}

TEST(Terminal, RedirectedStandardOutputStaysEmpty) {
  const TempDir out;
  Session s({.standardOutput = out / "stdout"});
  ASSERT_TRUE(s.terminal.waitForPrompt());
  EXPECT_EQ(s.terminal.row(0), CompletionLine);
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(support::readFile(out / "stdout"), "");
}

}  // namespace
