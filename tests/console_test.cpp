/*
 * Tests the console from its innermost parts outwards: screen cells, key decoding, line editing
 * and character sets on their own, then the display and the whole console over a ScriptedDevice
 * that supplies input and records output. Many tests are a table of named cases and one loop that
 * builds fresh objects for a case, feeds them and compares the outcome. Two variables are shared:
 * failNextAllocation, armed by a test and used up by the next allocation, and breaksTaken, set to
 * zero before a case that counts breaks.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <deque>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "console/cp866.hpp"
#include "console/display.hpp"
#include "console/encoding.hpp"
#include "console/keys.hpp"
#include "console/line_editor.hpp"
#include "console/screen.hpp"
#include "tests/screen_fuzz.hpp"
#include "tests/support/scripted_device.hpp"

// Allocation that fails when a test asks, once: the screen out of memory.
// The replacements pair malloc with free, which the compiler cannot see
// through its own new and delete. Every form of new and delete is replaced,
// so that none pairs with another's: a form left to the library or to the
// sanitizer (GoogleTest's `new (std::nothrow)`, say) would give memory that
// these deletes free as malloc's.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Whatever allocates first after this is set takes the failure, including the test's own strings
// and vectors. Set it directly before the call under test, with everything else already built.
bool failNextAllocation = false;
}  // namespace

void* operator new(std::size_t size) {
  if (failNextAllocation) {
    // Cleared before the throw, so one allocation fails and the code that handles the failure can
    // allocate again, as can the test's own reporting.
    failNextAllocation = false;
    throw std::bad_alloc();
  }
  // malloc may answer a request for 0 bytes with null, which would read as out of memory, while
  // new must give a valid pointer for it; hence at least 1 byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Goes through the throwing form, so the flag is tested and cleared in one place, and turns its
  // exception into the null that nothrow callers expect.
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using console::Effect;
using console::Key;
using console::Screen;
namespace key = console::key;

// ----------------------------------------------------------------------------
// The screen: each byte's effect on cells and cursor.
// ----------------------------------------------------------------------------

std::vector<std::string> rows(const Screen& s) {
  // Gives the whole window, blanks included, as one string per row of exactly s.columns()
  // characters. The characters are the stored bytes, not their glyphs, so a control byte shown as
  // a glyph is compared by its code.
  std::vector<std::string> r;
  for (int y = 0; y < s.rows(); ++y) {
    std::string line;
    // The column comes first in at(), then the row.
    for (int x = 0; x < s.columns(); ++x) line += static_cast<char>(s.at(x, y));
    r.push_back(line);
  }
  return r;
}

TEST(Screen, AppliesTheByteTable) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // 5 x 3
    int column, row;
  };
  // In the scrolling case \"a\\n\\nb\\nc\" the line feeds keep column 1, so b lands in row 2,
  // column 1. The next line feed is below the bottom: a's row leaves, b moves up to row 1, and c
  // is drawn in row 2 at column 2, which leaves the cursor at column 3.
  const std::vector<Case> cases = {
      {"glyphs move right", "ab", {"ab   ", "     ", "     "}, 2, 0},
      {"bell does not move", "a\a", {"a    ", "     ", "     "}, 1, 0},
      {"backspace moves left, erases nothing", "abc\b\b", {"abc  ", "     ", "     "}, 1, 0},
      {"backspace stops at the left edge", "a\b\b\b", {"a    ", "     ", "     "}, 0, 0},
      {"line feed keeps the column", "ab\nc", {"ab   ", "  c  ", "     "}, 3, 1},
      {"carriage return", "abc\rd", {"dbc  ", "     ", "     "}, 1, 0},
      {"wrap at the right edge at once", "abcde", {"abcde", "     ", "     "}, 0, 1},
      {"line feed below the bottom scrolls", "a\n\nb\nc", {"     ", " b   ", "  c  "}, 3, 2},
      {"wrap on the bottom line scrolls", "\n\nabcdef", {"     ", "abcde", "f    "}, 1, 2},
      {"control bytes other than 7 8 10 13 are glyphs",
       "\x1b\x01\t",
       {"\x1b\x01\t  ", "     ", "     "},
       3,
       0},
  };
  for (const auto& c : cases) {
    Screen s(5, 3);
    for (const char b : c.bytes) s.show(static_cast<std::uint8_t>(b));
    EXPECT_EQ(rows(s), c.rows) << c.name;
    EXPECT_EQ(s.column(), c.column) << c.name;
    EXPECT_EQ(s.row(), c.row) << c.name;
  }
}

TEST(Screen, TakesANewSize) {
  struct Case {
    const char* name;
    std::string bytes;  // shown on a 5 x 3 screen first
    int columns, rows;  // the new size
    // Named apart from rows above, which is the new height in this table.
    std::vector<std::string> rows_;
    int column, row;
  };
  // Resizing works on lines of text, not on rows. With \"abcdefghijk\" at width 2 the one line
  // becomes ab, cd, ef, gh, ij and k; three of the six rows fit, so the window keeps gh, ij and k
  // with the cursor after k. In \"abcde\\r\\nx\" the wrap has already moved the cursor to row 1
  // when the line feed comes, so x is in row 2 and an empty row stays between the two at the new
  // width.
  const std::vector<Case> cases = {
      {"narrower: the line wraps again, the cursor keeps its place in it",
       "abcd",
       3,
       3,
       {"abc", "d  ", "   "},
       1,
       1},
      {"a wrapped line joins again when wider",
       "abcdefg\r\nx",
       8,
       3,
       {"abcdefg ", "x       ", "        "},
       1,
       1},
      {"a line that ended at the right edge stays apart from the next",
       "abcde\r\nx",
       6,
       3,
       {"abcde ", "      ", "x     "},
       1,
       2},
      {"the cursor after a full row starts the next",
       "abcde",
       5,
       3,
       {"abcde", "     ", "     "},
       0,
       1},
      {"more rows than fit: the top ones go", "abcdefghijk", 2, 3, {"gh", "ij", "k "}, 1, 2},
      {"wider and taller: blanks added",
       "ab\r\ncd",
       6,
       4,
       {"ab    ", "cd    ", "      ", "      "},
       2,
       1},
      {"lower with the cursor below the new bottom: the rows above move up",
       "a\r\nb\r\nc",
       5,
       2,
       {"b    ", "c    "},
       1,
       1},
      {"lower with the cursor above the new bottom: the bottom is cut",
       "a\r\nb",
       5,
       2,
       {"a    ", "b    "},
       1,
       1},
  };
  for (const auto& c : cases) {
    Screen s(5, 3);
    for (const char b : c.bytes) s.show(static_cast<std::uint8_t>(b));
    s.resize(c.columns, c.rows);
    EXPECT_EQ(rows(s), c.rows_) << c.name;
    EXPECT_EQ(s.column(), c.column) << c.name;
    EXPECT_EQ(s.row(), c.row) << c.name;
  }
  // The rows that went above the window come back when it grows again,
  // whether a resize or scrolling put them there.
  Screen shrunk(10, 4);
  for (const char b : std::string("done\r\nab")) shrunk.show(static_cast<std::uint8_t>(b));
  // One row is left and it must be the cursor's, so \"done\" goes above the window. It has to be
  // kept there, because the next resize expects it back in row 0 with the cursor in row 1 again.
  shrunk.resize(10, 1);
  EXPECT_EQ(rows(shrunk), (std::vector<std::string>{"ab        "}));
  shrunk.resize(10, 4);
  EXPECT_EQ(rows(shrunk), (std::vector<std::string>{"done      ", "ab        ",
                                                    std::string(10, ' '), std::string(10, ' ')}));
  EXPECT_EQ(shrunk.column(), 2);
  EXPECT_EQ(shrunk.row(), 1);
  Screen scrolled(3, 2);
  for (const char b : std::string("a\r\nb\r\nc")) scrolled.show(static_cast<std::uint8_t>(b));
  scrolled.resize(3, 3);
  EXPECT_EQ(rows(scrolled), (std::vector<std::string>{"a  ", "b  ", "c  "}));
  EXPECT_EQ(scrolled.row(), 2);

  // A screen resized before anything was shown: the third glyph must wrap at the new width 3, not
  // at the old 5.
  Screen s(5, 3);
  s.resize(3, 2);
  EXPECT_EQ(s.show('a'), Effect::Glyph);
  EXPECT_EQ(s.show('b'), Effect::Glyph);
  EXPECT_EQ(s.show('c'), Effect::GlyphAndWrap) << "wraps at the new width";
}

TEST(Screen, TheSameSizeChangesNothing) {
  // A line that wrapped into a row of blanks it wrote itself keeps that row.
  Screen s(5, 4);
  // abcde fills row 0 and wraps, the five blanks fill row 1 and wrap again, and CR LF moves from
  // row 2 to row 3, where x goes. If the blanks at the line's end were dropped when it is wrapped
  // again, x would move up.
  for (const char b : std::string("abcde     \r\nx")) s.show(static_cast<std::uint8_t>(b));
  const std::vector<std::string> before = {"abcde", "     ", "     ", "x    "};
  ASSERT_EQ(rows(s), before);
  s.resize(5, 4);
  EXPECT_EQ(rows(s), before);
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.column(), 1);

  // A line that the cursor took on into an empty row keeps that row once
  // the cursor has gone on.
  Screen narrowed(5, 4);
  for (const char b : std::string("ab")) narrowed.show(static_cast<std::uint8_t>(b));
  // At width 1, a and b take rows 0 and 1 and the cursor stands alone in row 2. The line feed then
  // takes it to row 3, and row 2 must still be there after a resize to the same size.
  narrowed.resize(1, 4);  // a, b, and the cursor's row
  narrowed.show('\n');
  ASSERT_EQ(narrowed.row(), 3);
  narrowed.resize(1, 4);
  EXPECT_EQ(rows(narrowed), (std::vector<std::string>{"a", "b", " ", " "}));
  EXPECT_EQ(narrowed.row(), 3);
}

TEST(Screen, TakesTheLargestSizesAndHoldsOnlyWhatWasDrawn) {
  // Far past 2^31 cells: nothing is sized by the window's area.
  Screen s(65535, 32769);
  // The window has 2147516415 cells, more than a signed 32-bit number holds. These 32768 line
  // feeds take the cursor from row 0 exactly to the last row, so nothing scrolls and z is found at
  // row 32768.
  for (int i = 0; i < 32768; ++i) s.show('\n');
  s.show('z');
  EXPECT_EQ(s.row(), 32768);
  EXPECT_EQ(s.at(0, 32768), 'z');
  EXPECT_EQ(s.at(65534, 32768), ' ');
  EXPECT_EQ(s.written(0), "");

  // 1 x 65535 to 65535 x 1: the one line of text joins up again.
  Screen narrow(1, 65535);
  // In a window one column wide each glyph wraps at once, so 1000 of them leave the cursor in row
  // 1000. Because those were wraps and not line ends, the wide window shows them as one row with
  // the cursor at column 1000.
  for (int i = 0; i < 1000; ++i) narrow.show('n');
  EXPECT_EQ(narrow.row(), 1000);
  narrow.resize(65535, 1);
  EXPECT_EQ(narrow.written(0), std::string(1000, 'n'));
  EXPECT_EQ(narrow.column(), 1000);
  EXPECT_EQ(narrow.row(), 0);

  // Sizes beyond a terminal's are the largest; none is below one cell.
  Screen clamped(0, 100000);
  EXPECT_EQ(clamped.columns(), 1);
  EXPECT_EQ(clamped.rows(), Screen::MaxSize);
}

TEST(Screen, SurvivesRandomTextAndResizes) {
  // The fuzz target's checks on fixed random programs; the operations are
  // drawn often enough that most programs resize and wrap a few times.
  std::mt19937 random(18);
  // The generator starts from a fixed seed and its sequence is set by the C++ standard, so a
  // failing run comes back with the same bytes on the next try.
  for (int run = 0; run < 200; ++run) {
    std::vector<std::uint8_t> program(48);
    for (auto& b : program) {
      const unsigned r = random() % 16;
      // Half of the draws give a byte from F0 to F7; the other half draw again and can give any
      // byte value.
      b = r < 8 ? static_cast<std::uint8_t>(0xF0 + r) : static_cast<std::uint8_t>(random() % 256);
    }
    fuzz::exerciseScreen(program);
  }
}

TEST(Screen, ReportsWhatTheTerminalMustDo) {
  Screen s(3, 2);
  EXPECT_EQ(s.show('\a'), Effect::Bell);
  // Still at the left edge, so the terminal has nothing to do. Two steps on, after x, the same
  // byte does move the cursor and gives Left.
  EXPECT_EQ(s.show('\b'), Effect::None);
  EXPECT_EQ(s.show('x'), Effect::Glyph);
  EXPECT_EQ(s.show('\b'), Effect::Left);
  EXPECT_EQ(s.show('\n'), Effect::LineFeed);
  EXPECT_EQ(s.show('\r'), Effect::Return);
  EXPECT_EQ(s.show('a'), Effect::Glyph);
  EXPECT_EQ(s.show('b'), Effect::Glyph);
  EXPECT_EQ(s.show('c'), Effect::GlyphAndWrap);
  s.clear();
  EXPECT_EQ(rows(s), (std::vector<std::string>{"   ", "   "}));
  // Neither number is negative, so a sum of 0 means that both are 0.
  EXPECT_EQ(s.column() + s.row(), 0);
}

// ----------------------------------------------------------------------------
// Key decoding.
// ----------------------------------------------------------------------------

std::vector<Key> decode(const std::string& bytes, std::uint8_t erase = 0x7F,
                        const console::TerminalEncoding& encoding = console::utf8Encoding()) {
  // The decoder keeps a reference to the encoding. A temporary passed here, the default argument
  // included, lives until the end of the caller's full expression and so outlasts the decoder.
  console::KeyDecoder d(erase, encoding);
  std::vector<Key> keys;
  for (const char b : bytes) {
    for (const Key k : d.feed(static_cast<std::uint8_t>(b))) keys.push_back(k);
  }
  // The bytes have run out. If the decoder still waits for more, expire plays the time running
  // out, which is how a lone Esc becomes key 27 and a cut-off \"\\x1b[1\" becomes nothing.
  if (d.waitMs() >= 0) {
    for (const Key k : d.expire()) keys.push_back(k);
  }
  return keys;
}

TEST(KeyDecoder, TurnsBytesIntoKeys) {
  const Key S = key::Special;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  // Some strings are in two pieces because a hex escape takes in all the hex digits that follow:
  // \"\\x80a\" would be one escape, not the byte 80 and the letter a. Before a character such as (
  // no split is needed. Keys with a character are given in code page 866, so the UTF-8 bytes D0 96
  // are expected as 86.
  const std::vector<Case> cases = {
      {"plain characters", "aZ ~", {'a', 'Z', ' ', '~'}},
      {"Enter arrives as CR, or as LF typed ahead or sent by tools", "\r\n", {13, 13}},
      {"DEL and Ctrl-H are Backspace", "\x7f\x08", {8, 8}},
      {"control keys keep their codes", "\x01\x03\x04\x06\x13\x1a", {1, 3, 4, 6, 19, 26}},
      {"a lone Esc", "\x1b", {27}},
      {"cursor keys", "\x1b[A\x1b[D", {S, S}},
      {"with modifiers", "\x1b[1;5A", {S}},
      {"function keys", "\x1b[15~\x1bOP", {S, S}},
      {"Linux console function keys", "\x1b[[A", {S}},
      {"bracketed paste markers",
       "\x1b[200~hi\x1b[201~",
       {key::PasteStart, 'h', 'i', key::PasteEnd}},
      {"other numbers are no paste markers",
       "\x1b[2000~\x1b[1;200~\x1b[?200~\x1b[200$",
       {S, S, S, S}},
      {"Alt and a key", "\x1bx", {S}},
      {"a sequence broken by a control byte", "\x1b[1\r", {13}},
      {"a sequence cut off by time", "\x1b[1", {}},
      {"Cyrillic in UTF-8", "\xd0\x96\xd1\x8f", {0x86, 0xEF}},
      {"box drawing in UTF-8", "\xe2\x95\xac", {0xCE}},
      {"a character code page 866 has not", "\xe2\x82\xac", {key::Unmappable}},
      {"invalid bytes are dropped",
       "\xff\x80"
       "a",
       {'a'}},
      {"a broken character is dropped, the byte after counts", "\xd0(", {'('}},
      {"overlong and surrogate forms are invalid",
       "\xc0\xaf\xed\xa0\x80"
       "b",
       {'b'}},
      {"C1 controls", "\xc2\x85", {S}},
      {"an 8-bit CSI",
       "\xc2\x9b"
       "A",
       {S}},
      // However quickly they come: Esc and a control key are two keys.
      {"Esc and Enter together", "\x1b\r", {27, 13}},
      {"Esc and Backspace as DEL and as Ctrl-H", "\x1b\x7f\x1b\x08", {27, 8, 27, 8}},
      {"Esc and Ctrl-A", "\x1b\x01", {27, 1}},
      {"Esc pressed twice", "\x1b\x1b", {27, 27}},
      {"Esc pressed three times", "\x1b\x1b\x1b", {27, 27, 27}},
      {"Esc pressed twice, then Enter", "\x1b\x1b\r", {27, 27, 13}},
      {"Esc, then Alt and a key", "\x1b\x1bx", {27, S}},
      {"a control string cut off by Enter", "\x1bPab\rc", {13, 'c'}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
  EXPECT_EQ(decode("#", '#'), std::vector<Key>{8}) << "the terminal's own erase character";
}

TEST(KeyDecoder, TakesOtherTerminalsSequencesWholeAndLosesNothingAfter) {
  const Key S = key::Special;
  struct Case {
    const char* name;
    std::string bytes;  // between an x and a y
    int specials = 1;   // keys without a character they give: a string gives none
  };
  // The x and y show where a sequence begins and ends for the decoder: stopping early would leave
  // extra keys before y, and reading on too far would swallow y. An X10 mouse report has to be
  // read by its length, three bytes after M, since those bytes can be Esc, CR or DEL. In the UTF-8
  // string the 9C belongs to the character D0 9C, so only the BEL ends it.
  const Case cases[] = {
      {"SS3 with a modifier", "\x1bO2P"},
      {"SS3 with parameters", "\x1bO1;5Q"},
      {"Alt and a cursor key (rxvt)", "\x1b\x1b[A"},
      {"Alt and an SS3 key", "\x1b\x1bOP"},
      {"Alt and a function key", "\x1b\x1b[15~"},
      {"rxvt Shift-End", "\x1b[8$"},
      {"rxvt Ctrl-Insert", "\x1b[2^"},
      {"rxvt Ctrl-Shift-Insert", "\x1b[2@"},
      {"rxvt Ctrl-Up", "\x1bOa"},
      {"Linux console F1", "\x1b[[A"},
      {"xterm Ctrl-Shift-F5", "\x1b[15;6~"},
      {"focus in and out", "\x1b[I\x1b[O", 2},
      {"a DECRQM answer, with an intermediate byte", "\x1b[?2004;2$y"},
      {"an X10 mouse report", "\x1b[M !!"},
      {"an X10 mouse report of bytes that are keys elsewhere", "\x1b[M\x1b\r\x7f"},
      {"an SGR mouse report", "\x1b[<0;12;5M"},
      {"an OSC colour answer ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07", 0},
      {"an OSC answer ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", 0},
      {"an XTVERSION answer (DCS)", "\x1bP>|xterm(380)\x1b\\", 0},
      {"a DECRQSS answer (DCS)", "\x1bP1$r0m\x1b\\", 0},
      {"an APC answer", "\x1b_Gi=31;OK\x1b\\", 0},
      {"PM and SOS", "\x1b^private\x1b\\\x1bXstring\x1b\\", 0},
      {"a string ended by the 8-bit ST", "\x1b]0;title\xc2\x9c", 0},
      {"a string in 8-bit form",
       "\xc2\x9d"
       "0;Жук\xc2\x9c",
       0},
      {"UTF-8 in a string, C2 9C not among its bytes", "\x1b]2;\xd0\x9c\x07", 0},
      {"a long string", "\x1b]52;c;" + std::string(100000, 'Q') + "\x07", 0},
  };
  for (const auto& c : cases) {
    // Builds x, then c.specials times Special, then y. A control string has 0 specials, so x and y
    // must come out side by side.
    std::vector<Key> keys(static_cast<std::size_t>(c.specials), S);
    keys.insert(keys.begin(), 'x');
    keys.push_back('y');
    EXPECT_EQ(decode("x" + c.bytes + "y"), keys) << c.name;
  }
}

// In a single-byte character set the 8-bit ST is the byte 9C, unless the set
// has a letter there. (The sets come from the C library's conversions, which
// the builds for other architectures lack: tests/UnitTests.cmake.)
TEST(KeyDecoder, TakesTheEightBitStringEndOfASingleByteSet) {
  // In ISO-8859-1 the byte 9C is a control character and ends the string, so y after it is a key;
  // read as part of the string, it would swallow y. In KOI8-R the byte is a printable character of
  // the title, and the BEL after it is the end.
  const auto koi8 = console::encodingFor("KOI8-R"), latin1 = console::encodingFor("ISO-8859-1");
  EXPECT_EQ(decode("x\x1b]0;t\x9cy", 0x7F, latin1), (std::vector<Key>{'x', 'y'}))
      << "a single-byte set's 8-bit ST";
  EXPECT_EQ(decode("x\x1b]0;\x9c\x07y", 0x7F, koi8), (std::vector<Key>{'x', 'y'}))
      << "no 8-bit ST where the set has a letter there";
}

TEST(KeyDecoder, TakesKeysTypedAheadAsTyped) {
  const Key S = key::Special;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"Esc and a letter",
       "a\x1b"
       "de",
       {'a', 27, 'd', 'e'}},
      {"a cursor key", "\x1b[A", {S}},
      {"a terminal's answer", "\x1b]11;rgb:0/0/0\x07", {}},
  };
  const auto encoding = console::utf8Encoding();
  for (const auto& c : cases) {
    console::KeyDecoder d(0x7F, encoding);
    std::vector<Key> keys;
    for (const char b : c.bytes) {
      // The second argument marks the byte as typed ahead. Esc and d then count as two keys, where
      // \"\\x1bx\" fed without it gives one Special. Nothing calls expire here, so the keys must
      // all come from feed itself.
      for (const Key k : d.feed(static_cast<std::uint8_t>(b), true)) keys.push_back(k);
    }
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(KeyDecoder, WaitsBrieflyOnlyAfterEsc) {
  const auto encoding = console::utf8Encoding();  // the decoder keeps a reference
  console::KeyDecoder d(0x7F, encoding);
  // A negative wait means that no time limit runs: the decoder is between keys and may wait for
  // the next byte as long as it takes.
  EXPECT_EQ(d.waitMs(), -1);
  d.feed(0x1B);
  EXPECT_EQ(d.waitMs(), console::KeyDecoder::EscapeWaitMs);
  d.feed('[');
  EXPECT_EQ(d.waitMs(), console::KeyDecoder::SequenceWaitMs);
  // B completes the sequence, so the key comes from this feed and the time limit ends with it. The
  // keys are copied into a vector to be compared.
  const console::Keys keys = d.feed('B');
  EXPECT_EQ(std::vector<Key>(keys.begin(), keys.end()), std::vector<Key>{key::Special});
  EXPECT_EQ(d.waitMs(), -1);
  // A control string's start as briefly as Esc (Alt and ] when nothing
  // follows in time), its body as long as a sequence.
  d.feed(0x1B);
  d.feed(']');
  EXPECT_EQ(d.waitMs(), console::KeyDecoder::EscapeWaitMs);
  const console::Keys alt = d.expire();
  EXPECT_EQ(std::vector<Key>(alt.begin(), alt.end()), std::vector<Key>{key::Special});
  d.feed(0x1B);
  d.feed(']');
  d.feed('0');
  EXPECT_EQ(d.waitMs(), console::KeyDecoder::SequenceWaitMs);
  // A string cut off in its body gives no key, unlike the bare Esc and ] above, which count as Alt
  // and a key.
  EXPECT_TRUE(d.expire().empty());
}

// ----------------------------------------------------------------------------
// The line editor.
// ----------------------------------------------------------------------------

struct Edited {
  std::string line;  // what the echo leaves on the line: each "\b \b" takes one back
  std::string echo;
  bool done = false;
};

std::string leftByEcho(std::string_view echo) {
  std::string line;
  // Plays the echo back as a terminal line would show it. The three bytes \"\\b \\b\" take off the
  // last character, so \"ab\\b \\b\" leaves \"a\". Other bytes are added as they are, so a stray
  // backspace stays in the result and makes the comparison fail.
  for (std::size_t i = 0; i < echo.size(); ++i) {
    if (echo.substr(i, 3) == "\b \b") {
      // An erase with nothing left is let pass here, as pop_back on an empty string is undefined;
      // the tests compare the raw echo as well, where it would show.
      if (!line.empty()) line.pop_back();
      // With the loop's own step this passes over all three bytes.
      i += 2;
    } else {
      line += echo[i];
    }
  }
  return line;
}

Edited edit(const std::vector<Key>& keys) {
  console::LineEditor e;
  Edited r;
  for (const Key k : keys) {
    const auto step = e.apply(k);
    r.echo.append(step.echo.begin(), step.echo.end());
    // Overwritten by each key, so the result tells what the last key reported, not whether some
    // earlier key ended the line.
    r.done = step.done;
  }
  r.line = leftByEcho(r.echo);
  return r;
}

// Meant for ASCII: a byte above 7F is negative where char is signed and would not give the key
// code, so the Cyrillic cases list their codes as numbers.
std::vector<Key> text(const std::string& s) { return {s.begin(), s.end()}; }

// Lets a case join typed text and single keys. A braced list cannot stand beside +, which is why
// the cases write out std::vector<Key>{8}.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LineEditor, EditsOneLine) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string line;
    std::string echo;
  };
  // The paste case step by step: x is typed, a and b are taken from the paste, and its 13, 8, 27,
  // 1 and 19 leave no trace. The 8 after PasteEnd is a key again and erases b, so the echo is
  // \"xab\\b \\b\" and the line \"xa\".
  const std::vector<Case> cases = {
      {"typing echoes", text("abc"), "abc", "abc"},
      {"Backspace removes one", text("abc") + std::vector<Key>{8}, "ab", "abc\b \b"},
      {"Ctrl-S is Backspace", text("ab") + std::vector<Key>{19}, "a", "ab\b \b"},
      {"Backspace on an empty line does nothing", {8}, "", ""},
      {"Esc removes all", text("ab") + std::vector<Key>{27}, "", "ab\b \b\b \b"},
      {"Ctrl-A removes all", text("ab") + std::vector<Key>{1}, "", "ab\b \b\b \b"},
      {"Enter ends with CR LF", text("ok") + std::vector<Key>{13}, "ok\r\n", "ok\r\n"},
      {"nothing after Enter", std::vector<Key>{13} + text("x"), "\r\n", "\r\n"},
      {"Cyrillic bytes are characters", {0x86, 0xEF}, "\x86\xef", "\x86\xef"},
      {"ignored keys", {3, 26, 9, 0, key::Special, key::Unmappable}, "", ""},
      {"Ctrl-D and Ctrl-F find no earlier line to bring back", std::vector<Key>{'J', 4, 6}, "J",
       "J"},
      {"a paste is text: its line ends and control keys are dropped",
       text("x") + std::vector<Key>{key::PasteStart, 'a', 13, 8, 27, 1, 19, 'b', key::PasteEnd, 8},
       "xa", "xab\b \b"},
      {"Enter counts again after the paste",
       std::vector<Key>{key::PasteStart, 'a', key::PasteEnd, 13}, "a\r\n", "a\r\n"},
  };
  for (const auto& c : cases) {
    const Edited e = edit(c.keys);
    EXPECT_EQ(e.line, c.line) << c.name;
    EXPECT_EQ(e.echo, c.echo) << c.name;
  }
}

TEST(LineEditor, Holds126CharactersAndIgnoresMoreSilently) {
  // Of the 130 characters the last four are neither stored nor echoed, yet Enter must still work
  // on a full line. With CR LF the longest line is 128 bytes.
  const Edited e = edit(text(std::string(130, 'x')) + std::vector<Key>{13});
  EXPECT_EQ(e.line, std::string(126, 'x') + "\r\n");
  EXPECT_EQ(e.echo, std::string(126, 'x') + "\r\n");  // no bell for the four
  EXPECT_TRUE(e.done);

  const Edited pasted = edit(std::vector<Key>{key::PasteStart} + text(std::string(130, 'p')) +
                             std::vector<Key>{key::PasteEnd, 13});
  EXPECT_EQ(pasted.line, std::string(126, 'p') + "\r\n");
}

// ----------------------------------------------------------------------------
// Code page 866 and the terminal's character set.
// ----------------------------------------------------------------------------

char32_t iconvCharacter(const char* from, unsigned char byte) {
  // Converts one byte to UTF-32 with a converter opened for this call alone. Asking for the LE
  // form fixes the order of the four bytes, so the result can be put together by shifts whatever
  // the machine's own byte order is.
  iconv_t cd = ::iconv_open("UTF-32LE", from);
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char *ip = in, *op = reinterpret_cast<char*>(out);
  std::size_t il = 1, ol = 4;
  const std::size_t n = ::iconv(cd, &ip, &il, &op, &ol);
  ::iconv_close(cd);
  // iconv reports failure as -1 in an unsigned type. The 0 returned for it equals none of the
  // glyphs compared, so a failed conversion shows up as a mismatch.
  if (n == static_cast<std::size_t>(-1)) return 0;
  return char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 | char32_t{out[3]} << 24;
}

TEST(Cp866, GlyphsAgreeWithTheCLibraryAndMapBack) {
  // The counter is wider than a byte, since a std::uint8_t could never pass FF and the loop would
  // not end. It starts at 20 because the glyphs of the control bytes do not map back.
  for (unsigned b = 0x20; b <= 0xFF; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    // For 7F the C library gives the control character DEL, while the console shows a glyph; that
    // one is checked after the loop. Mapping back holds for 7F too.
    if (b != 0x7F) {
      EXPECT_EQ(console::cp866::glyph(byte), iconvCharacter("CP866", byte)) << b;
    }
    EXPECT_EQ(console::cp866::fromUnicode(console::cp866::glyph(byte)), byte) << b;
  }
  EXPECT_EQ(console::cp866::glyph(0x7F), U'\u2302');
  EXPECT_EQ(console::cp866::glyph(0x01), U'\u263A');
  EXPECT_EQ(console::cp866::fromUnicode(U'\u263A'), std::nullopt);  // not typed as a control key
  EXPECT_EQ(console::cp866::fromUnicode(U'€'), std::nullopt);
}

TEST(TerminalEncoding, FollowsTheLocaleCharacterSet) {
  const auto utf8 = console::encodingFor("ANSI_X3.4-1968");  // the plain C locale
  EXPECT_EQ(utf8.kind, console::TerminalEncoding::Kind::Utf8);
  EXPECT_EQ(utf8.glyphs[0x94].view(), "Ф");
  EXPECT_EQ(utf8.glyphs[0xCE].view(), "╬");

  const auto koi8 = console::encodingFor("KOI8-R");
  EXPECT_EQ(koi8.kind, console::TerminalEncoding::Kind::SingleByte);
  EXPECT_EQ(koi8.glyphs[0x94].view(), "\xe6");  // Ф
  EXPECT_EQ(koi8.glyphs['A'].view(), "A");
  EXPECT_EQ(koi8.characters[0xE6], U'Ф');
  // The way back: the terminal's byte E6 is Ф in KOI8-R and reaches the program as the code page
  // 866 key 94.
  EXPECT_EQ(decode("\xe6", 0x7F, koi8), std::vector<Key>{0x94});

  // Sets whose characters take one byte or several, the bytes after the
  // first maybe ASCII: read as whole characters.
  const Key U = key::Unmappable;
  struct Multibyte {
    const char* codeset;
    std::string bytes;
    std::vector<Key> keys;
  };
  // Trail bytes in the ASCII range are the hard part. Read byte by byte, 84 47 in SHIFT_JIS would
  // give an extra G; read as a whole it is one Ж, key 86. When the byte after a lead byte cannot
  // belong to the character, as with CR or Esc, the lead byte is dropped and the other starts
  // afresh.
  const Multibyte multibyte[] = {
      {"GB18030",
       "\xa7\xa8"
       "a",
       {0x86, 'a'}},                                    // Ж
      {"GB18030", "\xba\xc3", {U}},                     // 好, not in code page 866
      {"GB18030", "\x81\x30\x81\x30", {key::Special}},  // U+0080 in four bytes
      {"GB18030", "\xa7\x1b[A", {key::Special}},        // a character broken by Esc
      {"SHIFT_JIS", "\x84\x47\x84\x55", {0x86, 0x94}},  // Ж Ф: the trail bytes G and U
      {"SHIFT_JIS",
       "\x8d\x44"
       "d",
       {U, 'd'}},                     // 好: the trail byte D
      {"SHIFT_JIS", "\x84\r", {13}},  // a lead byte, then Enter
  };
  for (const Multibyte& m : multibyte) {
    const auto e = console::encodingFor(m.codeset);
    EXPECT_EQ(e.kind, console::TerminalEncoding::Kind::Multibyte) << m.codeset;
    EXPECT_EQ(decode(m.bytes, 0x7F, e), m.keys)
        << m.codeset << " " << testing::PrintToString(m.bytes);
  }

  const auto cp1251 = console::encodingFor("CP1251");
  EXPECT_EQ(cp1251.glyphs[0x94].view(), "\xd4");  // Ф
  EXPECT_EQ(cp1251.glyphs[0xCE].view(), "?");     // no box drawing in it
}

// ----------------------------------------------------------------------------
// The console over a device: buffering, break points, wrapping.
// ----------------------------------------------------------------------------

using support::ScriptedDevice;
using Input = console::Input;

int breaksTaken = 0;
// Returns, unlike runtime::terminateOnBreak, which the program passes. That lets the tests see
// what the console does once a break has been taken.
void takeBreak() { ++breaksTaken; }

// Only a view of the string's bytes, so the string must outlive its use. A temporary in the same
// call is fine, as it lives until that full expression ends.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Display, DrawsEachShowInOneWriteAndDrawsTheScreenAgain) {
  ScriptedDevice device;
  device.screen = {4, 3};
  const auto encoding = console::utf8Encoding();
  console::Display display(device, encoding);
  display.show(bytes("ab\x94\a\r\nxyzw!"));
  // The window is 4 wide, so w fills its row and the display adds CR LF of its own before the
  // exclamation mark, all within the same write.
  EXPECT_EQ(device.writes, (std::vector<std::string>{"abФ\a\r\nxyzw\r\n!"}));
  display.show(bytes("\b"));
  device.writes.clear();
  display.redraw();  // cleared, then every row down to the cursor's, then the cursor
  EXPECT_EQ(device.clears, 1);
  // The backspace had left the cursor on the exclamation mark in column 0. Drawing the mark again
  // moves the cursor on to column 1, and the final CR takes it back.
  EXPECT_EQ(device.shown(), "abФ\r\nxyzw\r\n!\r");

  ScriptedDevice headless;
  headless.isInteractive = false;
  console::Display plain(headless, encoding);
  plain.show(bytes("a\a\bb\r\n"));
  plain.redraw();
  plain.clear();
  // The bell, backspace and CR are dropped on the way out, and neither redraw nor clear adds a
  // byte.
  EXPECT_EQ(headless.shown(), "ab\n") << "headless: glyphs and line ends only";
  EXPECT_EQ(headless.clears, 0);
}

TEST(Console, ShowsTheBufferWhenItIsFullAndAtALineEnd) {
  struct Case {
    const char* name;
    std::size_t length;               // of the text written
    bool lineEnd;                     // then a line end
    std::vector<std::size_t> writes;  // the length of each device write
  };
  // The buffer holds 128 bytes and is shown when a byte finds it full, not when it fills up. So
  // 300 bytes cause two writes of 128 and leave 44 waiting. After exactly 128 bytes the CR of the
  // line end is what pushes them out, and CR LF follows as a write of 2.
  const Case cases[] = {
      {"127 bytes stay in the buffer", 127, false, {}},
      {"128 fill it and still stay", 128, false, {}},
      {"the 129th shows the full buffer first", 129, false, {128}},
      {"a line end shows it at once", 10, true, {12}},
      {"a line end after a full buffer", 128, true, {128, 2}},
      {"300 bytes: two full buffers shown, 44 kept", 300, false, {128, 128}},
  };
  for (const auto& c : cases) {
    ScriptedDevice device;
    // A wrap would add CR LF to a write and change its length, so the window must be wider than
    // the longest text, 300.
    device.screen = {400, 25};  // wide enough that nothing wraps
    const auto encoding = console::utf8Encoding();
    console::Console con(device, encoding, takeBreak);
    con.writeText(bytes(std::string(c.length, 'x')));
    if (c.lineEnd) {
      EXPECT_EQ(con.writeLineEnd(), 0) << c.name;
    }
    std::vector<std::size_t> lengths;
    for (const auto& w : device.writes) lengths.push_back(w.size());
    EXPECT_EQ(lengths, c.writes) << c.name;
  }
}

TEST(Console, TestsTheBreakAfterOutputIsShownAndAfterEachKey) {
  struct Case {
    const char* name;
    std::function<void(console::Console&, ScriptedDevice&)> act;
    std::string shown;        // everything the device showed
    int breaks;               // times the break action ran
    bool interactive = true;  // false: headless, settled before the console looks at it
  };
  // In the full-buffer case the 129th z pushes out 128: 80 in the first row, a wrap, then 48,
  // followed by ^C. The 129th itself stays in the buffer and is not seen. The first case ends with
  // its text still buffered, so nothing is shown and the pending break goes unnoticed.
  const Case cases[] = {
      {"no test while text only goes into the buffer",
       [](auto& con, auto& d) {
         d.pendingBreak = true;
         con.clearScreen();
         con.writeText(bytes("ab"));
       },
       "", 0},
      {"found when a line end shows the buffer",
       [](auto& con, auto& d) {
         d.pendingBreak = true;
         con.writeText(bytes("ab"));
         con.writeLineEnd();
       },
       "ab\r\n^C\r\n", 1},
      {"found when a full buffer is shown",
       [](auto& con, auto& d) {
         d.pendingBreak = true;
         con.writeText(bytes(std::string(129, 'z')));
       },
       std::string(80, 'z') + "\r\n" + std::string(48, 'z') + "^C\r\n", 1},
      {"found after the key read, with its echo shown; the wait goes on when the action returns",
       [](auto& con, auto& d) {
         d.script = ScriptedDevice::typing("a");
         d.script.push_back({Input::Interrupt});
         d.script.push_back({Input::Byte, 'b'});
         d.script.push_back({Input::Byte, '\r'});
         con.readLine();
       },
       "a^C\r\nb\r\n", 1},
      {"one break is taken once",
       [](auto& con, auto& d) {
         d.script = {{Input::Interrupt}, {Input::Byte, 'q'}, {Input::Byte, 'r'}, {Input::End}};
         con.readLine();
       },
       "^C\r\nqr\r\n", 1},
      {"headless: after each byte read",
       [](auto& con, auto& d) {
         d.script = {{Input::Byte, 'x'}, {Input::Interrupt}, {Input::Byte, '\n'}};
         con.readLine();
       },
       "^C\n", 1, false},
      {"a break while closing shows no ^C",
       [](auto& con, auto& d) {
         con.writeText(bytes("bye"));
         d.pendingBreak = true;
         con.close();
       },
       "bye", 0},
  };
  for (const auto& c : cases) {
    ScriptedDevice device;
    // The counter outlives the console, so without this a case would also count the breaks of
    // those before it.
    breaksTaken = 0;
    const auto encoding = console::utf8Encoding();
    device.isInteractive = c.interactive;
    console::Console con(device, encoding, takeBreak);
    c.act(con, device);
    EXPECT_EQ(device.shown(), c.shown) << c.name;
    EXPECT_EQ(breaksTaken, c.breaks) << c.name;
    EXPECT_EQ(device.discards, c.breaks) << c.name << ": type-ahead thrown away at each break";
  }
}

TEST(Console, WrapsAndScrollsInTheWindowAndConvertsGlyphs) {
  struct Case {
    const char* name;
    bool interactive;
    std::string text;   // code page 866, written and ended with a line end
    std::string typed;  // then typed, ending with Enter
    std::string shown;  // in UTF-8
  };
  // In the typing case 5 fills the row and 6 starts the next. The first DEL erases 6 with \"\\b
  // \\b\". The second is echoed the same way, but its first backspace is at the left edge and is
  // not sent, which leaves \" \\b\". The leading CR LF is the line end after the empty text.
  const Case cases[] = {
      {"a line wider than the window wraps at once", true, "abcdefgh", "", "abcde\r\nfgh\r\n"},
      {"typing wraps too, Backspace stops at the left edge", true, "", "123456\x7f\x7f\r",
       "\r\n12345\r\n6\b \b \b\r\n"},  // the second blank lands at the left edge
      {"code page 866 shown in UTF-8", true, "\x94\xa0\xa9\xab", "\r", "Файл\r\n\r\n"},
      {"headless: plain text, bell, backspace and CR dropped", false, "a\a\bb\x94", "", "abФ\n"},
  };
  for (const auto& c : cases) {
    ScriptedDevice device;
    device.isInteractive = c.interactive;
    device.screen = {5, 3};
    device.script = ScriptedDevice::typing(c.typed);
    const auto encoding = console::utf8Encoding();
    console::Console con(device, encoding, takeBreak);
    con.writeText(bytes(c.text));
    con.writeLineEnd();
    // Cases that type nothing do not read, since their script holds no Enter to end the line.
    if (!c.typed.empty()) con.readLine();
    EXPECT_EQ(device.shown(), c.shown) << c.name;
  }
}

TEST(Console, FollowsAResizeAndDrawsAgainAfterAContinue) {
  struct Case {
    const char* name;
    bool plain;
    int columns;                              // the width reported from then on (first 10)
    std::deque<ScriptedDevice::Read> script;  // typed after "done" and a line end
    std::string shown;
    int clears;
  };
  const auto typing = ScriptedDevice::typing;
  const auto then = [](std::deque<ScriptedDevice::Read> a,
                       const std::deque<ScriptedDevice::Read>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A redraw shows the screen's cells, not the edited line: after twelve x and four DEL, two of
  // them at the left edge, the first row still has all ten. In the case 3 columns wide, the rows
  // are don, e, abc, def and the cursor's own; four fit, so don goes.
  const Case cases[] = {
      {"a resize: drawn again, then wrapping at the new width", false, 5,
       then(then(typing("ab"), {{Input::Resized}}), typing("cdefg\r")),
       "done\r\nab"
       "done\r\nab"
       "cde\r\nfg\r\n",
       1},
      {"a continue: drawn again, the cursor after the typed text", false, 10,
       then(then(typing("abc\x7f"), {{Input::Continued}}), typing("\r")),
       "done\r\nabc\b \b"
       "done\r\nab"
       "\r\n",
       1},
      {"a continue after erasing back over the wrap", false, 10,
       then(then(typing(std::string(12, 'x') + "\x7f\x7f\x7f\x7f"), {{Input::Continued}}),
            typing("\r")),
       "done\r\nxxxxxxxxxx\r\nxx\b \b\b \b \b \b"
       "done\r\nxxxxxxxxxx\r\n"
       "\r\n",
       1},
      {"a continue after a resize while stopped", false, 5,
       then(then(typing("abcdef"), {{Input::Continued}}), typing("\r")),
       "done\r\nabcdef"
       "done\r\nabcde\r\nf"
       "\r\n",
       1},
      {"a narrower screen: the typed line wraps again", false, 3,
       then(then(typing("abcdefg\x7f"), {{Input::Resized}}), typing("x\r")),
       "done\r\nabcdefg\b \b"
       "e\r\nabc\r\ndef\r\n"
       "x\r\n",
       1},  // "don" went off the top
      {"plain: no clear, nothing drawn for a resize, the typed text again after a continue", true,
       5, then(then(typing("ab"), {{Input::Resized}, {Input::Continued}}), typing("c\r")),
       "done\r\nab"
       "\r\nab"
       "c\r\n",
       0},
  };
  for (const auto& c : cases) {
    ScriptedDevice device;
    device.screen = {10, 4};
    device.isPlain = c.plain;
    const auto encoding = console::utf8Encoding();
    console::Console con(device, encoding, takeBreak);
    con.writeText(bytes("done"));
    con.writeLineEnd();
    // Changed behind the console's back once \"done\" is out. The old width 10 stays in force
    // until a Resized or Continued arrives, which is why \"abcdef\" is first shown unwrapped
    // although the device already reports 5 columns.
    device.screen = {c.columns, 4};
    device.script = c.script;
    con.readLine();
    EXPECT_EQ(device.shown(), c.shown) << c.name;
    EXPECT_EQ(device.clears, c.clears) << c.name;
    // Paste marking is switched on once when the read starts and off once when it ends, whatever
    // resizes or continues come between.
    EXPECT_EQ(device.pasteModes, (std::vector<bool>{true, false})) << c.name;
  }
}

// Each form of new with its delete, through the replacements above: under
// the sanitizer a form not replaced is an allocation that free does not
// match, and the test program aborts.
TEST(Console, EveryFormOfTheTestsAllocationPairsWithItsDelete) {
  int* volatile single = new (std::nothrow) int(1);  // volatile: not elided
  delete single;
  int* volatile array = new int[3]();
  delete[] array;
  array = new (std::nothrow) int[3]();
  delete[] array;
  // The request passes from new[] to the nothrow new and on to the throwing one, where the flag is
  // read. Nothing that allocates may come between this line and the expression below.
  failNextAllocation = true;
  EXPECT_EQ(new (std::nothrow) int[3], nullptr) << "the nothrow forms fail when asked, too";
}

TEST(Console, AScreenWithoutMemoryIsAResultNotAnAbort) {
  ScriptedDevice device;
  device.writes.reserve(1000);  // the device itself takes no memory below
  // Room made by a vector of its own: reserve() on an empty vector<bool>
  // gives GCC 14 a false out-of-bounds warning in the copy of its no words.
  device.pasteModes = std::vector<bool>(8);
  // clear keeps the capacity, so the modes recorded later need no allocation that could use up the
  // flag in the screen's place.
  device.pasteModes.clear();
  const auto encoding = console::utf8Encoding();
  console::Console con(device, encoding, takeBreak);
  con.writeText(bytes("ab"));
  failNextAllocation = true;  // the screen's first row
  EXPECT_EQ(con.writeLineEnd(), console::OutOfMemory);
  con.writeText(bytes("cd"));
  // The failure is given out once by the call before; it must not stick to the console and spoil
  // later lines.
  EXPECT_EQ(con.writeLineEnd(), 0) << "taken once";

  // Built before the flag is set, because the 201 characters need memory themselves.
  device.script = ScriptedDevice::typing(std::string(200, 'k') + "\r");
  failNextAllocation = true;  // when the typed line outgrows its row's first cells
  EXPECT_EQ(con.readLine(), console::OutOfMemory) << "the line ends";
  // Keys left over show that the read ended at the failure and did not run on to Enter. Paste
  // marking is switched off on this way out as well.
  EXPECT_FALSE(device.script.empty());
  EXPECT_EQ(device.pasteModes, (std::vector<bool>{true, false}));
}

TEST(Console, ADeviceWithoutASizeIs80By25AndCloseRestoresItOnce) {
  ScriptedDevice device;
  // A size of 0 x 0 stands for unknown. The 81 characters then show the width used instead: 80 in
  // the first row and one in the second.
  device.screen = {0, 0};
  const auto encoding = console::utf8Encoding();
  console::Console con(device, encoding, takeBreak);
  con.writeText(bytes(std::string(81, 'w')));
  con.close();
  // The first close shows the text still in the buffer and restores the device; this one must
  // neither write it again nor restore a second time.
  con.close();
  EXPECT_EQ(device.shown(), std::string(80, 'w') + "\r\nw");
  EXPECT_EQ(device.restores, 1);
}

}  // namespace
