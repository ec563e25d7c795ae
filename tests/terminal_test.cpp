// The console on a real pseudo-terminal, read back through libvterm: what
// only the POSIX program does here, what every host's program does in
// console_hosts_test.cpp.
#include "tests/support/terminal.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "console/keys.hpp"
#include "tests/console_hosts.hpp"
#include "tests/support/program.hpp"

namespace console_hosts {
INSTANTIATE_TEST_SUITE_P(, ConsoleHosts, testing::Values(&posixHost()), hostName);
}  // namespace console_hosts

namespace {

using support::Session;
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

// The paste mode the program last asked the terminal for.
bool pasteModeOn(const std::string& output) {
  const auto on = output.rfind("\x1b[?2004h"), off = output.rfind("\x1b[?2004l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

TEST(Terminal, EveryWriteToTheTerminalIsFinishedWhenCutShortOrInterrupted) {
  Session s({.before = fullScreen(30),
             .environment = support::withWriteShim(
                 {{"SHIM_ON", "terminal"}, {"SHIM_SHORT", "3"}, {"SHIM_EINTR_EVERY", "1"}})});
  ASSERT_TRUE(s.terminal.waitForPrompt()) << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(0), CompletionLine);
  EXPECT_EQ(s.terminal.row(1), "");  // the old text cleared away
  s.terminal.type("Жук\x7f\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), "Жу");
  EXPECT_EQ(s.terminal.cursor().row, 2);
}

TEST(Terminal, EnterAsLineFeedTypedAheadOrAfterStartUp) {
  struct Case {
    const char* name;
    std::string typedAhead;  // before the program starts: CR arrives as LF
    std::string keys;        // at the prompt
  };
  const Case cases[] = {
      {"a line typed ahead is the line waited for", "hello\r", ""},
      {"LF from a tool driving the terminal", "", "hello\n"},
  };
  for (const Case& c : cases) {
    Session s({.typedAhead = c.typedAhead});
    ASSERT_TRUE(s.terminal.waitForPrompt()) << c.name;
    s.terminal.type(c.keys);
    const bool taken =
        s.terminal.waitFor([&] { return s.terminal.row(1) == "hello"; }, std::chrono::seconds(5));
    EXPECT_TRUE(taken) << c.name << "\n" << s.terminal.screen();
    if (!taken) s.terminal.type("\r");
    EXPECT_EQ(s.terminal.wait(), 0) << c.name;
    EXPECT_EQ(s.terminal.cursor().row, 2) << c.name;
    EXPECT_EQ(s.terminal.unreadInput(), "") << c.name;
  }
}

TEST(Terminal, EscErasesWithoutWaitingForMore) {
  Session s;
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type("abc");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; }));
  s.terminal.type("\x1b");
  // A lone Esc is told from a sequence by a short wait: it needs nothing after it.
  EXPECT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1).empty(); }));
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

TEST(Terminal, ABreakKeepsTheOutputTheTerminalHasNotShownYet) {
  // Behind the shell's output: the terminal has shown none of the program's
  // when the break key comes.
  Session s({.unshownOutput = std::string(8192, 's')});
  ASSERT_TRUE(s.terminal.waitUntilWaitingForKeys());
  s.terminal.type("\x03");
  EXPECT_EQ(s.terminal.wait(), 255);
  EXPECT_EQ(s.terminal.row(0), CompletionLine) << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(1), "^C");
}

TEST(Terminal, KeysTypedBeforeABreakAreNotLeftForTheShell) {
  Session s({.environment = support::withWriteShim({{"SHIM_DELAY_US", "500"}})});
  ASSERT_TRUE(s.terminal.waitFor([&] { return std::filesystem::exists(s.dir / "Graphic.GRF"); }));
  s.terminal.type(
      "\x03"
      "echo INJECTED\r");
  EXPECT_EQ(s.terminal.wait(), 255);
  EXPECT_EQ(s.terminal.row(1), "^C");
  EXPECT_EQ(s.terminal.unreadInput(), "");
}

TEST(Terminal, AResizeIsFollowedForWrapping) {
  Session s;
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type("abc");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; }));
  s.terminal.resize(50, 20);
  // Drawn again at the new size: the line, the typed text, the cursor after it.
  ASSERT_TRUE(s.terminal.waitFor([&] {
    return s.terminal.output().rfind("\x1b[2J") > s.terminal.output().find("\x1b[2J");
  })) << s.terminal.screen();
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.cursor().col == 3; }));
  EXPECT_EQ(s.terminal.row(0), CompletionLine);
  s.terminal.type(std::string(97, 'r'));
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(2) == std::string(50, 'r'); }))
      << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(1), "abc" + std::string(47, 'r'));
  EXPECT_EQ(s.terminal.cursor().row, 3);
  EXPECT_EQ(s.terminal.cursor().col, 0);
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
}

TEST(Terminal, AContinueDrawsTheScreenAgain) {
  Session s;
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type("abc");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; }));
  ASSERT_TRUE(s.terminal.stop());
  ASSERT_TRUE(s.terminal.waitFor(
      [&] { return support::sameSettings(s.terminal.settings(), s.terminal.initialSettings()); }));
  s.terminal.writeFromOutside("\r\n[1]+  Stopped    sampler\r\n$ fg\r\nsampler\r\n");
  // The shell's lines on the screen first: else their absence below would
  // say nothing, and the keys would be typed to the stopped program's shell.
  ASSERT_TRUE(s.terminal.waitForText("sampler\n"));
  s.terminal.signal(SIGCONT);
  // Cleared, then drawn again: the whole picture, cursor and all, or a look
  // between the two would find the screen empty.
  EXPECT_TRUE(s.terminal.waitFor([&] {
    const VTermPos cursor = s.terminal.cursor();
    return s.terminal.screen() == CompletionLine + "\nabc\n" + std::string(23, '\n') &&
           cursor.row == 1 && cursor.col == 3;
  })) << s.terminal.screen();
  s.terminal.type("d\x7f\x7fz\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), "abz");
  EXPECT_EQ(s.terminal.row(2), "");
}

TEST(Terminal, APasteIsTextNotKeys) {
  Session s;
  ASSERT_TRUE(s.terminal.waitForPrompt());
  ASSERT_TRUE(s.terminal.waitFor([&] { return pasteModeOn(s.terminal.output()); }));
  s.terminal.type("\x1b[200~first\recho INJECTED\r\x1b[201~");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "firstecho INJECTED"; }))
      << s.terminal.screen();
  s.terminal.type("\x1b[200~" + std::string(130, 'p') + "\n\x1b[201~");  // past the 126
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(2) == std::string(46, 'p'); }))
      << s.terminal.screen();
  s.terminal.type("\x7f");  // typing again after the paste
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(2) == std::string(45, 'p'); }));
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), "firstecho INJECTED" + std::string(62, 'p'));
  EXPECT_EQ(s.terminal.unreadInput(), "");
  EXPECT_FALSE(pasteModeOn(s.terminal.output()));
}

TEST(Terminal, APasteWhoseEndNeverComesEndsAfterAPause) {
  Session s;
  ASSERT_TRUE(s.terminal.waitFor([&] { return pasteModeOn(s.terminal.output()); }));
  s.terminal.type("\x1b[200~abc\r");  // the line end is pasted text; the end marker is lost
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; }));
  // A pause longer than the one that ends a paste, then Backspace, a control
  // key that a paste drops; again until one erases, for a program too slow
  // to see the pause the first time.
  const auto pause = std::chrono::milliseconds(1500);
  ASSERT_TRUE(s.terminal.waitFor(
      [&] {
        if (s.terminal.row(1) != "abc") return true;
        s.terminal.waitFor([] { return false; }, pause);
        s.terminal.type("\x7f");
        return s.terminal.waitFor([&] { return s.terminal.row(1) != "abc"; }, pause);
      },
      std::chrono::seconds(30)))
      << s.terminal.screen();
  const std::string kept = s.terminal.row(1);  // "ab", or less if two came after the end
  EXPECT_EQ(kept, std::string("abc").substr(0, kept.size()));
  s.terminal.type("d\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), kept + "d");
}

TEST(Terminal, PasteModeIsOffAtEveryEndAndWhileStopped) {
  struct Case {
    const char* name;
    const char* keys;
    int signal;
    int status;
  };
  const Case cases[] = {
      {"Enter", "\r", 0, 0},
      {"break", "\x03", 0, 255},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
      {"SIGSEGV", "", SIGSEGV, 128 + SIGSEGV},
  };
  for (const Case& c : cases) {
    Session s;
    ASSERT_TRUE(s.terminal.waitFor([&] { return pasteModeOn(s.terminal.output()); })) << c.name;
    s.terminal.type(c.keys);
    if (c.signal != 0) s.terminal.signal(c.signal);
    EXPECT_EQ(s.terminal.wait(), c.status) << c.name;
    EXPECT_FALSE(pasteModeOn(s.terminal.output())) << c.name;
  }

  Session s;
  ASSERT_TRUE(s.terminal.waitFor([&] { return pasteModeOn(s.terminal.output()); }));
  ASSERT_TRUE(s.terminal.stop());
  EXPECT_TRUE(s.terminal.waitFor([&] { return !pasteModeOn(s.terminal.output()); })) << "stopped";
  s.terminal.signal(SIGCONT);
  EXPECT_TRUE(s.terminal.waitFor([&] { return pasteModeOn(s.terminal.output()); })) << "continued";
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_FALSE(pasteModeOn(s.terminal.output()));
}

TEST(Terminal, ATerminalWithoutEscapeSequencesGetsNone) {
  for (const char* term : {"dumb", "emacs", "cons25"}) {
    Session s({.environment = {{"TERM", term}}});
    ASSERT_TRUE(s.terminal.waitForPrompt()) << term;
    s.terminal.type("abc\x7f");
    ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "ab"; })) << term;
    // A stop and continue shows the typed text again on a line of its own.
    ASSERT_TRUE(s.terminal.stop());
    ASSERT_TRUE(s.terminal.waitFor([&] {
      return support::sameSettings(s.terminal.settings(), s.terminal.initialSettings());
    })) << term;
    s.terminal.signal(SIGCONT);
    ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(2) == "ab"; }))
        << term << "\n"
        << s.terminal.screen();
    s.terminal.resize(40, 10);
    s.terminal.type("d\r");
    EXPECT_EQ(s.terminal.wait(), 0) << term;
    EXPECT_EQ(s.terminal.row(2), "abd") << term;
    EXPECT_EQ(s.terminal.output().find('\x1b'), std::string::npos) << term;
    EXPECT_NE(s.terminal.output().find("abc\b \b"), std::string::npos) << term;
  }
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

// ----------------------------------------------------------------------------
// When the other end misbehaves.
// ----------------------------------------------------------------------------

TEST(Terminal, ASignalEndsAtOnceWhenTheTerminalStopsReading) {
  // What is still queued for the terminal at an end is dropped, so that the
  // end of paste mode and the report reach it once it reads again.
  struct Case {
    int signal;
    int status;  // -1: it stops
  };
  const Case cases[] = {{SIGINT, 255},  // a break, which ends in the program, not in the handler
                        {SIGTERM, 128 + SIGTERM},
                        {SIGHUP, 128 + SIGHUP},
                        {SIGQUIT, 128 + SIGQUIT},
                        {SIGFPE, 200},  // a divide fault: a run-time error
                        {SIGTSTP, -1}};
  for (const Case& c : cases) {
    const char* name = sigabbrev_np(c.signal);
    const bool ends = c.status >= 0;
    Session s;
    ASSERT_TRUE(s.terminal.waitForPrompt()) << name;
    // Paste mode on: its end is one more sequence to send on the way out.
    ASSERT_TRUE(s.terminal.waitFor([&] { return pasteModeOn(s.terminal.output()); })) << name;
    s.terminal.stopReading();
    ::kill(s.terminal.program(), c.signal);
    EXPECT_TRUE(s.terminal.await([&] { return ends ? s.terminal.ended() : s.terminal.stopped(); }))
        << name << ": blocked on the full terminal";
    EXPECT_TRUE(s.terminal.await([&] {
      return support::sameSettings(s.terminal.settings(), s.terminal.initialSettings());
    })) << name;
    s.terminal.resumeReading();
    if (!ends) {
      s.terminal.signal(SIGCONT);
      ASSERT_TRUE(s.terminal.waitFor([&] { return pasteModeOn(s.terminal.output()); })) << name;
      s.terminal.type("\r");
    }
    EXPECT_EQ(s.terminal.wait(), ends ? c.status : 0) << name;
    EXPECT_FALSE(pasteModeOn(s.terminal.output())) << name << ": left on for the shell";
    if (c.signal == SIGFPE) {
      EXPECT_NE(s.terminal.output().find("Runtime error 200 at "), std::string::npos) << name;
    }
  }
}

TEST(Terminal, EscDuringAResizeStormIsStillEsc) {
  // However long the program takes to draw: a program that clears slowly is
  // still drawing the storm when the key comes, long after its Esc wait ran
  // out.
  struct Case {
    const char* name;
    support::Environment environment;
  };
  const Case cases[] = {
      {"drawing at its own speed", {}},
      {"each clear taking 100 ms before and after", support::withSlowTerminal({}, 100'000)},
  };
  for (const Case& c : cases) {
    Session s({.environment = c.environment});
    ASSERT_TRUE(s.terminal.waitForPrompt()) << c.name;
    s.terminal.type("abc");
    ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; })) << c.name;
    s.terminal.type("\x1b");
    ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.typedUnread() == 0; })) << c.name;
    // The window edge dragged for three times the Esc wait, a resize every
    // few milliseconds: each one wakes the program. Then a key.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; std::chrono::steady_clock::now() - start < std::chrono::milliseconds(150);
         ++i) {
      s.terminal.resize(80 + i % 2, 25);
      ::usleep(5000);
    }
    s.terminal.type("x");
    EXPECT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "x"; }))
        << c.name << ": Esc and x read as Alt-x:\n"
        << s.terminal.screen();
    s.terminal.type("\r");
    EXPECT_EQ(s.terminal.wait(), 0) << c.name;
  }
}

TEST(Terminal, AWaitForAKeySleepsUntilSomethingHappens) {
  // A job of a shell with job control, which takes the terminal back only
  // once the job ends or stops: nothing to look at but the keys and the
  // signals. So in the group of a session leader without job control (tmux
  // or script running `sh -c 'sampler; read'`), which never gives the
  // terminal away. An orphaned group (after `sh -c "sampler &"` has ended)
  // can have the terminal taken away untold, and looks now and then.
  struct Case {
    const char* name;
    bool orphaned;
    bool inLeadersGroup;
  };
  for (const Case& c : {Case{"a job", false, false}, Case{"an orphaned group", true, false},
                        Case{"in the session leader's group", false, true}}) {
    Session s({.orphaned = c.orphaned, .inLeadersGroup = c.inLeadersGroup});
    ASSERT_TRUE(s.terminal.waitForPrompt()) << c.name;
    ASSERT_TRUE(s.terminal.waitUntilWaitingForKeys()) << c.name;
    if (c.orphaned) {
      EXPECT_GT(s.terminal.keyWaitLimit(), 0) << c.name;
    } else {
      EXPECT_EQ(s.terminal.keyWaitLimit(), -1) << c.name;
    }
    s.terminal.type("\r");
    EXPECT_EQ(s.terminal.wait(), 0) << c.name;
  }
}

TEST(Terminal, NoMemoryForAResizeIsRuntimeError203) {
  const TempDir flags;
  const std::filesystem::path none = flags / "no-memory";
  Session s({.environment = support::withMemoryShim({}, none)});
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type("abc");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; }));
  ASSERT_TRUE(s.terminal.waitUntilWaitingForKeys());
  support::writeFile(none, "");  // from here on no memory
  s.terminal.resize(3, 25);      // the typed line wraps again: new rows
  EXPECT_EQ(s.terminal.wait(), 203) << s.terminal.screen();
  EXPECT_EQ(s.terminal.ending().signal, 0) << "an abort";
  EXPECT_NE(s.terminal.output().find("Runtime error 203 at "), std::string::npos);
  EXPECT_TRUE(support::sameSettings(s.terminal.settings(), s.terminal.initialSettings()));
}

TEST(Terminal, EscAndAControlKeyTogetherAreTwoKeys) {
  // Each in one write after "abc": as over ssh or on a busy machine, where
  // Esc and the next key arrive in one read.
  struct Case {
    const char* name;
    std::string keys;
    std::string shown;  // once the line has ended
  };
  const Case cases[] = {
      {"Esc and Enter", "\x1b\r", ""},
      {"Esc and Backspace as DEL", "\x1b\x7fz\r", "z"},
      {"Esc and Backspace as Ctrl-H", "\x1b\x08z\r", "z"},
      {"Esc and Ctrl-A", "\x1b\x01z\r", "z"},
      {"Esc twice", "\x1b\x1b\r", ""},
      {"Alt and a letter, ignored", "\x1bxz\r", "abcz"},
  };
  for (const Case& c : cases) {
    Session s;
    ASSERT_TRUE(s.terminal.waitForPrompt()) << c.name;
    s.terminal.type("abc");
    ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; })) << c.name;
    s.terminal.type(c.keys);
    EXPECT_EQ(s.terminal.wait(), 0) << c.name << ": the Enter swallowed";
    EXPECT_EQ(s.terminal.row(1), c.shown) << c.name;
    EXPECT_EQ(s.terminal.unreadInput(), "") << c.name;
  }
}

TEST(Terminal, EscTypedAheadIsEsc) {
  // Typed while the program starts, through the terminal's line editing:
  // the program finds "ab", Esc, "de" and the line end all there at once.
  Session s({.typedAhead = "abc\x7f\x1b"
                           "de\r"});
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), "de") << s.terminal.screen();
}

TEST(Terminal, AltAndAStringsStartTypedByHandIsAnAltKey) {
  // Alt with ], P, _, ^ or X sends what begins a control string. A terminal
  // sends the rest of its answer at once; a hand that goes on typing does
  // not: the wait after it is as short as Esc's, and the keys typed after it
  // are typed.
  for (const char* alt : {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX"}) {
    SCOPED_TRACE(alt + 1);
    Session s;
    ASSERT_TRUE(s.terminal.waitForPrompt());
    s.terminal.type("ab");
    ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "ab"; }));
    s.terminal.type(alt);
    ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.typedUnread() == 0; }));
    // The wait after it (or, once that has run out, the one with no limit).
    EXPECT_LE(s.terminal.keyWaitLimit(), console::KeyDecoder::EscapeWaitMs)
        << "waits for the rest of a string";
    ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.keyWaitLimit() == -1; }));
    s.terminal.type("cd\r");
    EXPECT_EQ(s.terminal.wait(), 0);
    EXPECT_EQ(s.terminal.row(1), "abcd") << s.terminal.screen();
  }
}

TEST(Terminal, WhatTheTerminalSendsUnaskedIsNeverTyped) {
  // Answers to queries another program left behind, and reports of modes it
  // left on, each among typed keys; a long one as a clipboard answer is.
  const std::string answers[] = {
      "\x1b]11;rgb:0000/0000/0000\x07",                 // a background colour answer (OSC, BEL)
      "\x1b]10;rgb:ffff/ffff/ffff\x1b\\",               // a foreground colour answer (OSC, ST)
      "\x1bP>|xterm(380)\x1b\\",                        // XTVERSION (DCS)
      "\x1b_Gi=31;OK\x1b\\",                            // a graphics answer (APC)
      "\x1b^pm\x1b\\\x1bXsos\xc2\x9c",                  // PM, and SOS ended by the 8-bit ST
      "\x1b[?2004;2$y",                                 // DECRQM, with an intermediate byte
      "\x1b[M !!\x1b[M#\x7f\r",                         // X10 mouse reports
      "\x1b[<0;12;5M\x1b[I\x1b[O",                      // an SGR mouse report, focus in and out
      "\x1b]52;c;" + std::string(20000, 'Q') + "\x07",  // far past the line's 126
  };
  Session s;
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type("a");
  for (const std::string& answer : answers) s.terminal.type(answer + "b");
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), "a" + std::string(std::size(answers), 'b')) << s.terminal.screen();
}

TEST(Terminal, AWindowShrunkToOneRowAndGrownBackShowsEverythingAgain) {
  Session s;
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type("abc");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "abc"; }));
  const auto clears = [&] {
    const std::string& out = s.terminal.output();
    std::size_t n = 0;
    for (auto at = out.find("\x1b[2J"); at != std::string::npos; at = out.find("\x1b[2J", at + 1))
      ++n;
    return n;
  };
  const std::size_t drawn = clears();
  s.terminal.resize(80, 1);
  ASSERT_TRUE(s.terminal.waitFor([&] { return clears() > drawn && s.terminal.row(0) == "abc"; }))
      << s.terminal.screen();
  s.terminal.resize(80, 25);
  EXPECT_TRUE(s.terminal.waitFor([&] {
    return s.terminal.row(0) == CompletionLine && s.terminal.row(1) == "abc" &&
           s.terminal.cursor().row == 1 && s.terminal.cursor().col == 3;
  })) << s.terminal.screen();
  s.terminal.type("d\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.row(1), "abcd");
}

TEST(Terminal, MultibyteCharactersOfOtherSetsAreTakenWhole) {
  // Shift_JIS, not installed as a locale: the set the name gives. Zhe (84 47)
  // is in code page 866, hao (8D 44) is not; both end in an ASCII byte.
  Session s({.environment = {{"LC_ALL", "ja_JP.SJIS"}}});
  ASSERT_TRUE(s.terminal.waitFor([&] { return pasteModeOn(s.terminal.output()); }));
  const std::size_t prompt = s.terminal.output().size();
  s.terminal.type("\x84\x47\x8d\x44.\r");
  EXPECT_EQ(s.terminal.wait(), 0);
  EXPECT_EQ(s.terminal.output().substr(prompt), "\x84\x47.\r\n\x1b[?2004l");
}

// ----------------------------------------------------------------------------
// What starts the program.
// ----------------------------------------------------------------------------

// `make bench` typed on a terminal: the benchmark of the whole headless run
// starts the program in a session of its own, so the runs never reach the
// terminal (a clear, a wait for Enter); it ends by itself, the screen and
// the settings as they were.
TEST(Terminal, TheWholeRunBenchmarkLeavesTheTerminalAlone) {
  Session s({.before = "$ make bench\r\n",
             .command = {BENCH_WHOLE_RUN, support::programPath(), "/bin/true", "1"}});
  EXPECT_TRUE(s.terminal.waitFor([&] { return s.terminal.ended(); }, std::chrono::seconds(60)))
      << s.terminal.screen();
  EXPECT_EQ(s.terminal.wait(), 0) << s.terminal.screen();
  EXPECT_EQ(s.terminal.row(0), "$ make bench") << s.terminal.screen();
  EXPECT_EQ(s.terminal.output().find('\x1b'), std::string::npos) << s.terminal.screen();
  EXPECT_TRUE(support::sameSettings(s.terminal.settings(), s.terminal.initialSettings()));
}

}  // namespace
