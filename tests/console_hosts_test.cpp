// The console's behaviours on every host (see console_hosts.hpp): the two
// hosts side by side, then the tests that each runs.
#include "tests/console_hosts.hpp"

#include <filesystem>
#include <utility>

namespace console_hosts {

namespace {

using support::TempDir;

const std::string CompletionLine = "Файл Graphic.GRF заполнен!";

const std::string& expectedSampleFile() {
  static const std::string file = support::expectedSampleFile();
  return file;
}

// ----------------------------------------------------------------------------
// The hosts.
// ----------------------------------------------------------------------------

class PosixHost final : public Host {
 public:
  std::string name() const override { return "Posix"; }
  std::optional<std::string> unavailable() const override { return std::nullopt; }
  Options start(Options o) const override { return o; }
  bool takes(const support::EditorKeys&) const override { return true; }

  // A screen full of text in blinking red, the pen still set that way.
  std::string oldScreen() const override {
    std::string s = "\x1b[5;31m";
    for (int r = 0; r < 30; ++r)
      s += "old text old text old text old text " + std::to_string(r) + "\r\n";
    return s;
  }
  Options coloured(Options o) const override {
    o.before = oldScreen();
    return o;
  }
  // The terminal's default colours, whatever the pen was.
  Colour foreground() const override { return std::nullopt; }
  Colour background() const override { return std::nullopt; }

  Options breakable(Options o, const std::string&) const override { return o; }
  bool breakOnceMade(Session& s, const std::string& name) const override {
    if (!s.terminal.waitFor([&] { return std::filesystem::exists(s.dir / name); })) return false;
    s.terminal.type("\x03");  // the terminal's interrupt character
    return true;
  }
  void expectConsolePutBack(Session& s) const override {
    EXPECT_TRUE(support::sameSettings(s.terminal.settings(), s.terminal.initialSettings()));
  }
  Options slowWrites(Options o) const override {
    for (auto& setting : support::withWriteShim({{"SHIM_DELAY_US", "500"}}))
      o.environment.push_back(std::move(setting));
    return o;
  }
};

// Started by wine directly, or by console_helper.exe (see
// tests/windows/console_helper.cpp) where a test needs the console coloured,
// a break sent or the console modes recorded.
class WindowsHost final : public Host {
 public:
  std::string name() const override { return "Windows"; }
  std::optional<std::string> unavailable() const override { return support::windowsUnavailable(); }
  Options start(Options o) const override {
    o.windows = true;
    return o;
  }
  bool takes(const support::EditorKeys& c) const override { return c.windows; }

  std::string oldScreen() const override {
    std::string s;
    for (int r = 0; r < 30; ++r) s += "old text old text old text " + std::to_string(r) + "\r\n";
    return s + "\x1b[H";  // wine takes the terminal's cursor to start in the top-left corner
  }
  // Yellow on blue, blinking (a bright background on the Windows console):
  // the colours under the cursor at start-up, the blink left out.
  Options coloured(Options o) const override {
    o.helper.insert(o.helper.end(), {"--attribute", "9E"});
    return o;
  }
  Colour foreground() const override { return 11; }  // bright yellow
  Colour background() const override { return 4; }   // blue, not bright blue

  // The helper sends Ctrl-Break to the console once it sees the file.
  Options breakable(Options o, const std::string& name) const override {
    o.helper.insert(o.helper.end(), {"--break-when", name, "--modes", "modes"});
    return o;
  }
  bool breakOnceMade(Session&, const std::string&) const override { return true; }
  void expectConsolePutBack(Session& s) const override { expectModesPutBack(s.dir, "break"); }
  // Nothing slows wine's writes: the break may come just after them.
  Options slowWrites(Options o) const override { return o; }
};

}  // namespace

Session::Session(const Host& host, Options o)
    : terminal([&] {
        o.directory = dir.path();
        return host.start(std::move(o));
      }()) {}

const Host& posixHost() {
  static const PosixHost host;
  return host;
}

const Host& windowsHost() {
  static const WindowsHost host;
  return host;
}

void expectModesPutBack(const TempDir& dir, const char* name) {
  const std::string modes = support::readFile(dir / "modes");
  const auto lineEnd = modes.find('\n');
  ASSERT_NE(lineEnd, std::string::npos) << name << ": " << modes;
  EXPECT_EQ(modes.substr(0, lineEnd + 1), modes.substr(lineEnd + 1)) << name;
}

// ----------------------------------------------------------------------------
// The tests.
// ----------------------------------------------------------------------------

TEST_P(ConsoleHosts, ClearsTheScreenShowsTheLineAndEndsAfterEnter) {
  Session s(host(), {.before = host().oldScreen()});
  ASSERT_TRUE(s.terminal.waitForPrompt()) << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(0), CompletionLine);
  for (int r = 1; r < 25; ++r) EXPECT_EQ(s.terminal.row(r), "") << "row " << r;
  EXPECT_EQ(s.terminal.cursor().row, 1);
  EXPECT_EQ(s.terminal.cursor().col, 0);
  s.terminal.type("hello\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), "hello");
  EXPECT_EQ(s.terminal.cursor().row, 2);
  EXPECT_EQ(s.terminal.cursor().col, 0);
  EXPECT_EQ(support::readFile(s.dir / "Graphic.GRF"), expectedSampleFile());  // byte for byte
}

TEST_P(ConsoleHosts, WritesInTheHostsColoursNeverBlinking) {
  Session s(host(), host().coloured({}));
  ASSERT_TRUE(s.terminal.waitForPrompt()) << s.terminal.screen();
  const auto expectColour = [](const VTermColor& c, Colour want, bool fg, const std::string& at) {
    if (!want) {
      EXPECT_TRUE(fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
          << at << ": the default";
    } else if (VTERM_COLOR_IS_INDEXED(&c)) {
      EXPECT_EQ(c.indexed.idx, *want) << at;
    } else {
      ADD_FAILURE() << at << ": not colour " << *want;
    }
  };
  // In the line and in the blanks after it and below it.
  for (const auto& [row, column] : {std::pair{0, 0}, {0, 5}, {0, 30}, {10, 40}}) {
    const VTermScreenCell cell = s.terminal.cell(row, column);
    const std::string at = std::to_string(row) + "," + std::to_string(column);
    expectColour(cell.fg, host().foreground(), true, at + " foreground");
    expectColour(cell.bg, host().background(), false, at + " background");
    EXPECT_FALSE(cell.attrs.blink) << at;
  }
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
}

TEST_P(ConsoleHosts, LineEditorKeys) {
  for (const support::EditorKeys& c : support::editorKeys()) {
    if (!host().takes(c)) continue;
    Session s(host(), {});
    support::typeEditorKeys(s.terminal, c);
  }
}

TEST_P(ConsoleHosts, TypedLineWrapsOnANarrowConsole) {
  Session s(host(), {.columns = 20, .rows = 6});
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "олнен!"; }))
      << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(0), "Файл Graphic.GRF зап");
  // The program reads keys: the terminal no longer echoes them itself.
  ASSERT_TRUE(s.terminal.waitFor([&] { return (s.terminal.settings().c_lflag & ECHO) == 0; }));
  s.terminal.type(std::string(45, 'w'));
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(4) == std::string(5, 'w'); }))
      << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(2), std::string(20, 'w'));
  EXPECT_EQ(s.terminal.row(3), std::string(20, 'w'));
  EXPECT_EQ(s.terminal.cursor().col, 5);
  s.terminal.type("\x7f\x7f\x7f\x7f\x7f\x7f");  // back over the edge: stops at the left edge
  s.terminal.waitFor([&] { return s.terminal.row(4).empty(); });
  EXPECT_EQ(s.terminal.cursor().row, 4);
  EXPECT_EQ(s.terminal.cursor().col, 0);
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
}

TEST_P(ConsoleHosts, BreakDuringTheWaitEndsWith255AndNothingOnStandardOutput) {
  const TempDir out;
  Session s(host(), host().breakable({.standardOutput = out / "stdout"}, "break-now"));
  ASSERT_TRUE(s.terminal.waitForPrompt()) << s.terminal.screen();
  s.terminal.type("abc");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; }));
  support::writeFile(s.dir / "break-now", "");
  ASSERT_TRUE(host().breakOnceMade(s, "break-now"));
  EXPECT_EQ(s.terminal.wait(), 255);
  EXPECT_EQ(s.terminal.row(1), "abc^C");
  EXPECT_EQ(s.terminal.cursor().row, 2);
  EXPECT_EQ(support::readFile(out / "stdout"), "");
  host().expectConsolePutBack(s);
}

TEST_P(ConsoleHosts, BreakOnceTheFileIsMadeLetsItBeFinished) {
  // The break comes as soon as the sample file is there: in the sample loop
  // or, where the writes cannot be slowed down and the machine is fast, just
  // after it; the end is the same.
  Session s(host(), host().slowWrites(host().breakable({}, "Graphic.GRF")));
  ASSERT_TRUE(host().breakOnceMade(s, "Graphic.GRF"));
  EXPECT_EQ(s.terminal.wait(), 255);
  EXPECT_EQ(s.terminal.row(0), CompletionLine);
  EXPECT_EQ(s.terminal.row(1), "^C");
  EXPECT_EQ(support::readFile(s.dir / "Graphic.GRF"), expectedSampleFile());
  host().expectConsolePutBack(s);
}

}  // namespace console_hosts
