// The Windows build of the programs, run under wine: the same behaviour as
// the POSIX build where Windows has it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "tests/console_hosts.hpp"
#include "tests/support/program.hpp"
#include "tests/support/terminal.hpp"

namespace {

namespace fs = std::filesystem;
using support::Outcome;
using support::TempDir;

#define SKIP_WITHOUT_WINE()                                                   \
  do {                                                                        \
    if (const auto why = support::windowsUnavailable()) GTEST_SKIP() << *why; \
  } while (false)

const std::string& expected() {
  static const std::string file = support::expectedSampleFile();
  return file;
}

std::string sampleFile(const TempDir& dir) { return support::readFile(dir / "Graphic.GRF"); }

// ----------------------------------------------------------------------------
// The Windows host's tables, through a small program of its own.
// ----------------------------------------------------------------------------

// Its standard output; run in `directory`, else in a directory of its own.
std::string hostCheck(const std::vector<std::string>& arguments,
                      const std::optional<fs::path>& directory = std::nullopt) {
  const TempDir own;
  std::vector<std::string> argv = {support::windowsHostCheckPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const Outcome o =
      support::run({.argv = argv, .windows = true, .directory = directory.value_or(own.path())});
  EXPECT_EQ(o.exitStatus, 0) << o.standardError;
  return o.standardOutput;
}

// UTF-16 text as host_check takes it: four hex digits a unit.
std::string unitsInHex(std::u16string_view text) {
  std::string hex;
  for (const char16_t unit : text) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unit));
    hex += digits;
  }
  return hex;
}

TEST(WindowsHost, SystemErrorsMapOntoTheProgramsNumbers) {
  SKIP_WITHOUT_WINE();
  struct Case {
    int systemError;
    int ioResult;
  };
  const Case cases[] = {
      {2, 2},     {3, 3},    {4, 4},    {5, 5},      {6, 6},     // as they are
      {112, 101}, {39, 101},                                     // disk full, handle disk full
      {19, 150},  {20, 151}, {21, 152}, {22, 153},   {23, 154},  // device errors, from
      {24, 155},  {25, 156}, {26, 157}, {27, 158},   {28, 159},  // write-protected to
      {29, 160},  {30, 161}, {31, 162},                          // general failure: 131 more
      {32, 163},  {33, 164}, {34, 165},  // sharing and lock violation, wrong disk: 131 more too
      {0, 0},     {35, 162}, {87, 162}, {1000, 162},  // none is none; unknown: general failure
  };
  for (const Case& c : cases)
    EXPECT_EQ(hostCheck({"error", std::to_string(c.systemError)}),
              std::to_string(c.ioResult) + "\r\n")
        << c.systemError;
}

TEST(WindowsHost, CharacterSetsByCodePage) {
  SKIP_WITHOUT_WINE();
  struct Case {
    const char* from;
    const char* to;
    const char* in;   // bytes in hex
    const char* out;  // bytes in hex, or "failed"
  };
  const Case cases[] = {
      {"UTF-8", "CP866", "D0A4D0B0", "94A0"},  // Фа
      {"CP866", "UTF-8", "94A0", "D0A4D0B0"},
      {"UTF-8", "KOI8-R", "D0A4", "E6"},
      {"UTF-8", "UTF-32LE", "D0A4", "24040000"},
      {"KOI8-R", "UTF-32LE", "E6", "24040000"},
      {"UTF-8", "ISO-8859-1", "D0A4", "failed"},  // no Cyrillic there
      {"UTF-8", "CP866", "FF", "failed"},         // not UTF-8
      {"UTF-8", "no-such-set", "41", "failed"},
      // UTF-8 of four bytes is two UTF-16 units; surrogates and overlong forms are no UTF-8.
      {"UTF-8", "UTF-32LE", "F09F9880", "00F60100"},
      {"UTF-32LE", "UTF-8", "00F60100", "F09F9880"},
      {"UTF-8", "CP866", "EDA080", "failed"},
      {"UTF-8", "CP866", "C0AF", "failed"},
      {"UTF-8", "CP866", "D0", "failed"},  // cut short
  };
  for (const Case& c : cases)
    EXPECT_EQ(hostCheck({"convert", c.from, c.to, c.in}), std::string(c.out) + "\r\n")
        << c.from << " -> " << c.to << " " << c.in;
}

TEST(WindowsHost, EveryNameSurvivesTheWayThroughUtf8) {
  SKIP_WITHOUT_WINE();
  const std::pair<const char*, const char*> cases[] = {
      {"0046D83DDE00", "46F09F9880 0046D83DDE00"},  // a pair: one character of four bytes
      {"0041D800", "41EDA080 0041D800"},            // a lone first half, as Windows names allow
      {"DC000041", "EDB08041 DC000041"},            // a lone second half
      {"DBFFDC00", "F48FB080 DBFFDC00"},            // U+10FC00, not two halves
  };
  for (const auto& [units, expected] : cases)
    EXPECT_EQ(hostCheck({"name", units}), std::string(expected) + "\r\n") << units;
}

TEST(WindowsHost, WildcardsMatchAndSortAsTheFileSystemDoes) {
  SKIP_WITHOUT_WINE();
  struct Case {
    std::u16string pattern;
    std::vector<std::u16string> listing;  // as a directory might give it
    std::vector<std::string> matches;     // in their order, UTF-8
  };
  const Case cases[] = {
      // Case ignored as upper case, then byte-wise: _ (5F) after the letters,
      // where lower case or bytes alone would put it elsewhere.
      {u"*.GRF",
       {u"_.GRF", u"b.GRF", u"B2.GRF", u"a.GRF", u"A.GRF", u"c.txt"},
       {"A.GRF", "a.GRF", "b.GRF", "B2.GRF", "_.GRF"}},
      {u"*.GRF", {u"\u044F.GRF", u"\u042F.GRF", u"\u0431.GRF"}, {"б.GRF", "Я.GRF", "я.GRF"}},
      // ? is one character: a pair of surrogates or a lone one too.
      {u"x?.GRF",
       {u"x\U0001F600.GRF", u"xyz.GRF", u"x\xD800.GRF", u"x.GRF", u"xy.GRF"},
       {"xy.GRF", "x\xED\xA0\x80.GRF", "x😀.GRF"}},
      {u"x??.GRF", {u"x\U0001F600.GRF", u"xyz.GRF"}, {"xyz.GRF"}},
      {u"x\U0001F600*", {u"x\U0001F601.GRF", u"x\U0001F600.GRF"}, {"x😀.GRF"}},
      // Letters match whatever their case; a star gives back what the rest needs.
      {u"LIN*.grf", {u"lin1.GRF", u"Lin2.Grf", u"in3.GRF"}, {"lin1.GRF", "Lin2.Grf"}},
      {u"*a*b.GRF",
       {u"xaab.GRF", u"ba.GRF", u"ab.GRF", u"abb.GRF"},
       {"ab.GRF", "abb.GRF", "xaab.GRF"}},
      // *.* is every name, with a dot or without; never . and ..
      {u"*.*", {u"README", u"..", u"a.b", u"."}, {"a.b", "README"}},
      {u"*", {u"b", u"..", u"A", u"."}, {"A", "b"}},
      {u"z*", {u"a", u"b"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"expand", unitsInHex(c.pattern)};
    for (const std::u16string& name : c.listing) arguments.push_back(unitsInHex(name));
    std::string lines;
    for (const std::string& name : c.matches) lines += name + "\r\n";
    EXPECT_EQ(hostCheck(arguments), lines) << unitsInHex(c.pattern);
  }
}

TEST(WindowsHost, AHiddenOrSystemFileIsReplacedWithTheAttributesItHas) {
  SKIP_WITHOUT_WINE();
  // Windows refuses CREATE_ALWAYS with ordinary attributes on a hidden or
  // system file; wine does not, so what is shown here is what sampler asks for.
  struct Case {
    const char* set;    // hex; nullptr: no such file
    const char* shown;  // the file's attributes, then those sampler replaces it with
  };
  const Case cases[] = {
      {"80", "20 80"},  // ordinary (archive, as any file written)
      {"2", "22 2"},    // hidden
      {"4", "24 4"},    // system
      {"6", "26 6"},    // both
      {"3", "23 2"},    // hidden and read-only: read-only still refuses
      {nullptr, "ffffffff 80"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    if (c.set != nullptr) support::writeFile(dir / "Graphic.GRF", "old");
    std::vector<std::string> arguments = {"attributes", "Graphic.GRF"};
    if (c.set != nullptr) arguments.emplace_back(c.set);
    EXPECT_EQ(hostCheck(arguments, dir.path()), std::string(c.shown) + "\r\n") << c.set;
  }

  // The program's own open of a hidden file, as wine's trace shows it:
  // FILE_OVERWRITE_IF (5) with the hidden attribute (2), the file replaced
  // and still hidden.
  const TempDir dir;
  support::writeFile(dir / "Graphic.GRF", std::string(10000, 'x'));
  EXPECT_EQ(hostCheck({"attributes", "Graphic.GRF", "2"}, dir.path()), "22 2\r\n");
  const Outcome o = support::run(
      {.windows = true, .directory = dir.path(), .environment = {{"WINEDEBUG", "trace+file"}}});
  EXPECT_EQ(o.exitStatus, 0);
  EXPECT_EQ(sampleFile(dir), expected());
  EXPECT_EQ(hostCheck({"attributes", "Graphic.GRF"}, dir.path()), "22 2\r\n");
  std::istringstream trace(o.standardError);
  int opens = 0;
  for (std::string line; std::getline(trace, line);) {
    if (line.find("NtCreateFile") == line.npos || line.find("Graphic.GRF") == line.npos ||
        line.find(" disp=5 ") == line.npos)
      continue;
    ++opens;
    EXPECT_NE(line.find(" attr=00000002 "), line.npos) << line;
  }
  EXPECT_EQ(opens, 1) << o.standardError.substr(0, 2000);
}

// ----------------------------------------------------------------------------
// Without a console: standard error out, standard input in.
// ----------------------------------------------------------------------------

TEST(WindowsProgram, WritesTheSampleFileAndWaitsForALine) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  support::writeFile(dir / "Graphic.GRF", std::string(10000, 'x'));  // longer: truncated first
  const Outcome o = support::run({.windows = true, .directory = dir.path()});
  EXPECT_EQ(o.exitStatus, 0);
  EXPECT_EQ(o.standardOutput, "");
  EXPECT_EQ(o.standardError, "Файл Graphic.GRF заполнен!\n");
  EXPECT_EQ(sampleFile(dir), expected());  // byte for byte
}

TEST(WindowsProgram, EndOfInputEndsTheWaitAndAClosedInputToo) {
  SKIP_WITHOUT_WINE();
  for (const std::optional<std::string>& input :
       {std::optional<std::string>(""), std::optional<std::string>()}) {
    const TempDir dir;
    const Outcome o = support::run({.windows = true, .directory = dir.path(), .input = input});
    EXPECT_EQ(o.exitStatus, 0);
    EXPECT_EQ(o.standardError, "Файл Graphic.GRF заполнен!\n");
    EXPECT_EQ(sampleFile(dir), expected());
  }
}

TEST(WindowsProgram, FileFaultsEndWithTheErrorNumberAndTheReport) {
  SKIP_WITHOUT_WINE();
  struct Case {
    const char* name;
    void (*prepare)(const TempDir&);
    bool unprivileged;
    int status;
    const char* report;
    const char* fileAfter;  // nullptr: not looked at
  };
  const Case cases[] = {
      {"a directory in the way", [](const TempDir& d) { fs::create_directory(d / "Graphic.GRF"); },
       false, 5, "Runtime error 005 at 0000:004A.\r\n", nullptr},
      {"a full disk: a link to /dev/full",
       [](const TempDir& d) { fs::create_symlink("/dev/full", d / "Graphic.GRF"); }, false, 101,
       "Runtime error 101 at 0000:009C.\r\n", nullptr},
      // Wine ignores permission bits for root: the read-only file is tried as nobody.
      {"a read-only file",
       [](const TempDir& d) {
         support::writeFile(d / "Graphic.GRF", "old contents");
         fs::permissions(d / "Graphic.GRF",
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       true, 5, "Runtime error 005 at 0000:004A.\r\n", "old contents"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    c.prepare(dir);
    const Outcome o =
        support::run({.windows = true, .directory = dir.path(), .unprivileged = c.unprivileged});
    EXPECT_EQ(o.exitStatus, c.status) << c.name << ": " << o.standardError;
    EXPECT_EQ(o.standardOutput, c.report) << c.name;
    EXPECT_EQ(o.standardError, "") << c.name << ": no completion line";
    if (c.fileAfter != nullptr) {
      EXPECT_EQ(sampleFile(dir), c.fileAfter) << c.name;
    }
  }
}

TEST(WindowsProgram, StandardOutputClosedOrFullStillEndsWithTheNumber) {
  SKIP_WITHOUT_WINE();
  for (const char* redirect : {">&-", ">/dev/full"}) {
    const TempDir dir;
    fs::create_directory(dir / "Graphic.GRF");
    std::string command = "exec";
    for (const std::string& word : support::windowsCommand(support::windowsProgramPath()))
      command += " " + word;
    const Outcome o = support::run({.argv = {"sh", "-c", command + " " + redirect},
                                    .directory = dir.path(),
                                    .environment = support::wineEnvironment(false)});
    EXPECT_EQ(o.exitStatus, 5) << redirect << ": " << o.standardError;
  }
}

// ----------------------------------------------------------------------------
// grfdump.exe reads what sampler.exe wrote.
// ----------------------------------------------------------------------------

TEST(WindowsGrfdump, ChecksTheFileOfARun) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  ASSERT_EQ(support::run({.windows = true, .directory = dir.path()}).exitStatus, 0);
  const Outcome check =
      support::run({.argv = {support::windowsGrfdumpPath(), "--check", "Graphic.GRF"},
                    .windows = true,
                    .directory = dir.path()});
  EXPECT_EQ(check.exitStatus, 0) << check.standardError;
  EXPECT_NE(check.standardOutput.find("1260 of 1260 records"), std::string::npos)
      << check.standardOutput;

  support::writeFile(dir / "short.GRF", expected().substr(0, 10));
  const Outcome bad = support::run({.argv = {support::windowsGrfdumpPath(), "short.GRF"},
                                    .windows = true,
                                    .directory = dir.path()});
  EXPECT_EQ(bad.exitStatus, 2);
}

// ----------------------------------------------------------------------------
// grfdump.exe as the Linux build: names beyond the code page, wildcards,
// system texts, line ends.
// ----------------------------------------------------------------------------

Outcome grfdumpExe(const TempDir& dir, const std::vector<std::string>& arguments,
                   const support::Environment& environment = {}) {
  std::vector<std::string> argv = {support::windowsGrfdumpPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return support::run(
      {.argv = argv, .windows = true, .directory = dir.path(), .environment = environment});
}

Outcome grfdumpLinux(const TempDir& dir, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {support::grfdumpPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return support::run({.argv = argv, .directory = dir.path()});
}

// Wine with a Russian locale: ANSI code page 1251, OEM 866, Russian system
// messages; nullopt where no such locale could be made beside the prefix.
std::optional<support::Environment> russian() {
  for (const auto& [name, value] : support::wineEnvironment(false)) {
    const fs::path locale = value + "-locale";
    if (name == "WINEPREFIX" && fs::exists(locale / "ru_RU.UTF-8" / "LC_CTYPE"))
      return support::Environment{{"LOCPATH", locale.string()}, {"LC_ALL", "ru_RU.UTF-8"}};
  }
  return std::nullopt;
}

const char* const NoRussian =
    "the cases under code page 1251 need a Russian locale beside the wine prefix "
    "(Debian: locales)";

void expectSame(const Outcome& windows, const Outcome& linux, const std::string& what) {
  EXPECT_EQ(windows.exitStatus, linux.exitStatus) << what << ": " << windows.standardError;
  EXPECT_EQ(windows.standardOutput, linux.standardOutput) << what;
  EXPECT_EQ(windows.standardError, linux.standardError) << what;
}

TEST(WindowsGrfdump, NamesBeyondTheCodePageOpenAndShowAsOnLinux) {
  SKIP_WITHOUT_WINE();
  const auto ru = russian();
  const std::string deep = std::string(130, 'x') + "/" + std::string(130, 'y') + "/";
  struct Case {
    std::string name;
    bool russian;  // under code page 1251
  };
  const Case cases[] = {
      {"Файл.GRF", false},            // no ANSI character for any letter
      {"日本 x.GRF", false},          // nor here, with a space
      {"café.GRF", true},             // best fit would make it cafe.GRF, another file
      {deep + "Длинный.GRF", false},  // longer than MAX_PATH
  };
  for (const Case& c : cases) {
    if (c.russian && !ru) continue;  // said below
    const TempDir dir;
    fs::create_directories((dir / c.name).parent_path());
    support::writeFile(dir / c.name, expected());
    support::writeFile(dir / "cafe.GRF", "decoy");
    const support::Environment environment = c.russian ? *ru : support::Environment{};
    for (const char* mode : {"--check", "--svg"}) {
      const Outcome o = grfdumpExe(dir, {mode, c.name}, environment);
      expectSame(o, grfdumpLinux(dir, {mode, c.name}), std::string(mode) + " " + c.name);
      EXPECT_NE(o.standardOutput.find(c.name), std::string::npos) << c.name;
    }
  }
  if (!ru) GTEST_SKIP() << NoRussian;
}

TEST(WindowsGrfdump, SystemTextsAreUtf8LikeTheRest) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  Outcome o = grfdumpExe(dir, {"Нет.GRF"});
  EXPECT_EQ(o.exitStatus, 2);
  EXPECT_EQ(o.standardError, "grfdump: Нет.GRF: File not found.\n");  // one line end, LF
  if (const auto ru = russian()) {
    o = grfdumpExe(dir, {"Нет.GRF"}, *ru);
    EXPECT_EQ(o.standardError, "grfdump: Нет.GRF: Файл не найден.\n");
  } else {
    GTEST_SKIP() << NoRussian;
  }
}

TEST(WindowsGrfdump, WildcardsMatchSortedAndAPatternOfNothingIsAMissingFile) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  for (const char* name : {"lin2.GRF", "lin10.GRF", "lin1.GRF", "sub/lin3.GRF", "sub/Лин.GRF",
                           "B.GRF", "a.GRF", "x😀.GRF"}) {
    fs::create_directories((dir / name).parent_path());
    support::writeFile(dir / name, expected());
  }
  support::writeFile(dir / "other.GRF", "not matched");
  struct Case {
    std::string pattern;
    std::vector<std::string> names;  // as they come, to the Linux build
  };
  const Case cases[] = {
      {"lin*.GRF", {"lin1.GRF", "lin10.GRF", "lin2.GRF"}},
      {"lin?.GRF", {"lin1.GRF", "lin2.GRF"}},
      {"sub/*.GRF", {"sub/lin3.GRF", "sub/Лин.GRF"}},  // the directory as given
      {"sub\\*.GRF", {"sub/lin3.GRF", "sub/Лин.GRF"}},
      // Case ignored, as dir lists them; ? one character, outside the BMP too.
      {"?.GRF", {"a.GRF", "B.GRF"}},
      {"x?.GRF", {"x😀.GRF"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expanded = {"--check"};
    expanded.insert(expanded.end(), c.names.begin(), c.names.end());
    const Outcome windows = grfdumpExe(dir, {"--check", c.pattern});
    Outcome linux = grfdumpLinux(dir, expanded);
    if (c.pattern.starts_with("sub\\")) {  // shown with the separator typed
      for (std::size_t at; (at = linux.standardOutput.find("sub/")) != std::string::npos;)
        linux.standardOutput.replace(at, 4, "sub\\");
    }
    expectSame(windows, linux, c.pattern);
  }
  const Outcome none = grfdumpExe(dir, {"--check", "nothing*.GRF"});
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_EQ(none.standardOutput, "");
  EXPECT_EQ(none.standardError, "grfdump: nothing*.GRF: File not found.\n");
}

TEST(WindowsGrfdump, PathsShowTheirBackslashesAsTyped) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  fs::create_directory(dir / "sub");
  support::writeFile(dir / "sub/a.GRF", expected());
  support::writeFile(dir / "sub/b.GRF", expected());
  // A backslash separates, and is shown as it is; what cannot be shown safely
  // is escaped still (U+202E turns the text after it round).
  Outcome o = grfdumpExe(dir, {"sub\\no.GRF", "sub\\\u202Eno.GRF"});
  EXPECT_EQ(o.exitStatus, 2);
  EXPECT_EQ(o.standardError,
            "grfdump: sub\\no.GRF: File not found.\n"
            "grfdump: sub\\\\xE2\\x80\\xAEno.GRF: File not found.\n");
  o = grfdumpExe(dir, {"--check", "sub\\a.GRF"});
  EXPECT_TRUE(o.standardOutput.starts_with("sub\\a.GRF: 1260 of 1260 records")) << o.standardOutput;
  o = grfdumpExe(dir, {"sub\\a.GRF", "sub\\b.GRF"});
  EXPECT_TRUE(o.standardOutput.starts_with("==> sub\\a.GRF <==\n"))
      << o.standardOutput.substr(0, 80);
  EXPECT_NE(o.standardOutput.find("\n==> sub\\b.GRF <==\n"), std::string::npos);
  o = grfdumpExe(dir, {"--svg", "sub\\a.GRF"});
  EXPECT_NE(o.standardOutput.find("font-size=\"16\">sub\\a.GRF</text>"), std::string::npos)
      << o.standardOutput.substr(0, 400);

  // The Linux build, where a backslash is part of a name, keeps it escaped.
  const Outcome linux = grfdumpLinux(dir, {"sub\\no.GRF"});
  EXPECT_EQ(linux.standardError, "grfdump: sub\\x5Cno.GRF: No such file or directory\n");
}

TEST(WindowsGrfdump, SlashQuestionMarkIsHelp) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  const Outcome help = grfdumpLinux(dir, {"--help"});
  ASSERT_EQ(help.exitStatus, 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/?"}, std::vector<std::string>{"--check", "/?"}}) {
    const Outcome o = grfdumpExe(dir, arguments);
    EXPECT_EQ(o.exitStatus, 0) << arguments.back() << ": " << o.standardError;
    EXPECT_EQ(o.standardOutput, help.standardOutput);
    EXPECT_EQ(o.standardError, "");
  }
}

TEST(WindowsGrfdump, DirectoriesAndTextEndsAsOnLinux) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  fs::create_directory(dir / "dir");
  support::writeFile(dir / "copied.txt", "1\r\n2\r\n\x1A");  // as copy /a writes it
  support::writeFile(dir / "cut.txt", "1\n\x1A\n3\n");       // nothing read after the end
  support::writeFile(dir / "bad.txt", "1\nx\x1A\n");         // not at the start of a line
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::size_t records;  // written to standard output by -r
  };
  const Case cases[] = {
      {{"--csv", "dir"}, 2, 0},
      {{"dir"}, 2, 0},
      {{"--check", "dir"}, 2, 0},
      {{"-r", "copied.txt"}, 0, 2},
      {{"-r", "cut.txt", "copied.txt"}, 0, 3},
      {{"-r", "bad.txt"}, 2, 1},
  };
  for (const Case& c : cases) {
    const Outcome windows = grfdumpExe(dir, c.arguments);
    expectSame(windows, grfdumpLinux(dir, c.arguments), c.arguments.back());
    EXPECT_EQ(windows.exitStatus, c.status) << c.arguments.back();
    if (c.arguments[0] == "-r") {
      EXPECT_EQ(windows.standardOutput.size(), 6 * c.records) << c.arguments.back();
    }
  }
}

TEST(WindowsGrfdump, AFileHeldByAnotherProgramIsASharingViolation) {
  SKIP_WITHOUT_WINE();
  const std::string holder =
      (fs::path(support::windowsHelperPath()).parent_path() / "hold_file.exe").string();
  const TempDir dir;
  const Outcome sampler = support::run(
      {.argv = {holder, "Graphic.GRF", support::windowsPath(support::windowsProgramPath())},
       .windows = true,
       .directory = dir.path()});
  EXPECT_EQ(sampler.exitStatus, 163);
  EXPECT_EQ(sampler.standardOutput, "Runtime error 163 at 0000:004A.\r\n");

  const Outcome reader =
      support::run({.argv = {holder, "Graphic.GRF",
                             support::windowsPath(support::windowsGrfdumpPath()), "Graphic.GRF"},
                    .windows = true,
                    .directory = dir.path()});
  EXPECT_EQ(reader.exitStatus, 2);
  EXPECT_EQ(reader.standardError, "grfdump: Graphic.GRF: Sharing violation.\n");
}

TEST(WindowsGrfdump, AReaderThatGoesAwayEndsItQuietly) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  std::string many;
  for (int i = 0; i < 20; ++i) many += expected();  // far more listing than a pipe holds
  support::writeFile(dir / "many.GRF", many);
  std::string command = "{";
  for (const std::string& word : support::windowsCommand(support::windowsGrfdumpPath()))
    command += " '" + word + "'";
  command += " many.GRF 2>error; echo $? >status; } | head -c 1 >/dev/null";
  const Outcome o = support::run({.argv = {"sh", "-c", command},
                                  .directory = dir.path(),
                                  .environment = support::wineEnvironment(false)});
  EXPECT_EQ(o.exitStatus, 0);
  EXPECT_EQ(support::readFile(dir / "status"), "2\n");  // as the Linux build: output failed
  EXPECT_EQ(support::readFile(dir / "error"), "");
}

}  // namespace

// ----------------------------------------------------------------------------
// On a console: wine drives a pseudo-terminal as the program's console. What
// every host's program does there is in console_hosts_test.cpp; here what
// only the Windows program does.
// ----------------------------------------------------------------------------

namespace console_hosts {
INSTANTIATE_TEST_SUITE_P(, ConsoleHosts, testing::Values(&windowsHost()), hostName);
}  // namespace console_hosts

namespace console_cases {

using console_hosts::expectModesPutBack;
using support::Session;
using support::TerminalSession;

// Wine's major version, from `wine --version` ("wine-10.0 (Debian ...)"); 0
// when it does not say.
int wineMajorVersion() {
  const TempDir dir;
  const Outcome o = support::run({.argv = support::windowsCommand("--version"),
                                  .directory = dir.path(),
                                  .environment = support::wineEnvironment(false)});
  const std::string& text = o.standardOutput;
  return text.starts_with("wine-") ? std::atoi(text.c_str() + 5) : 0;
}

TEST(WindowsConsole, PlainCtrlCIsIgnored) {
  SKIP_WITHOUT_WINE();
  // Wine 10's console on a terminal hands the program no key after a typed
  // Ctrl-C, whatever the program does (a program of four calls that reads
  // key records waits in vain); wine 8 passes the keys on.
  if (wineMajorVersion() >= 10) GTEST_SKIP() << "wine 10 passes no key on after a typed Ctrl-C";
  Session s({.windows = true});
  ASSERT_TRUE(s.terminal.waitForPrompt());
  s.terminal.type("a");
  ASSERT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "a"; }));
  s.terminal.type("\x03");  // the terminal's interrupt character: Ctrl-C to the program
  // Wine needs its moment with Ctrl-C: a key right behind it comes out garbled.
  s.terminal.waitFor([] { return false; }, std::chrono::milliseconds(300));
  s.terminal.type("b");
  EXPECT_TRUE(s.terminal.waitFor([&] { return s.terminal.row(1) == "ab"; })) << s.terminal.row(1);
  s.terminal.type("\r");
  EXPECT_EQ(s.terminal.wait(), 0);
}

TEST(WindowsConsole, EveryEndPutsTheConsoleModesBack) {
  SKIP_WITHOUT_WINE();
  struct Case {
    const char* name;
    bool failing;                      // a directory in the way of the sample file
    std::vector<std::string> trigger;  // the helper's, acting on file "now"; none: Enter typed
    const char* status;                // the exit code, in hex
    const char* report;
  };
  // The console's end, the user's or the system's: as a hang-up on POSIX,
  // with the status Windows gives a program its console ended.
  const char* const EndedByConsole = "c000013a";
  const Case cases[] = {
      {"normal end", false, {}, "0", ""},
      {"failure", true, {}, "5", "Runtime error 005 at 0000:004A.\r\n"},
      {"divide fault",
       false,
       {"--divide-when", "now"},
       "c8",
       "Runtime error 200 at 0000:0D2A.\r\n"},
      {"console closed", false, {"--close-when", "now"}, EndedByConsole, ""},
      {"logged off", false, {"--event-when", "now", "5"}, EndedByConsole, ""},
      {"shut down", false, {"--event-when", "now", "6"}, EndedByConsole, ""},
  };
  for (const Case& c : cases) {
    const TempDir out;
    TempDir dir;
    if (c.failing) fs::create_directory(dir / "Graphic.GRF");
    std::vector<std::string> helper = c.trigger;
    helper.insert(helper.end(), {"--modes", "modes", "--status", "status"});
    TerminalSession t({.directory = dir.path(),
                       .standardOutput = out / "stdout",
                       .windows = true,
                       .helper = helper});
    if (!c.failing) {
      ASSERT_TRUE(t.waitForPrompt()) << c.name;
      if (!c.trigger.empty()) {
        support::writeFile(dir / "now", "");
      } else {
        t.type("\r");
      }
    }
    EXPECT_NE(t.wait(), 128 + SIGKILL) << c.name << ": still running";
    EXPECT_EQ(support::readFile(dir / "status"), c.status) << c.name;
    EXPECT_EQ(support::readFile(out / "stdout"), c.report) << c.name;
    expectModesPutBack(dir, c.name);
  }
}

}  // namespace console_cases

namespace console_cases {

// The command line that runs grfdump.exe with `arguments`, for the helper's --run.
std::string grfdumpCommand(const std::string& arguments) {
  return "\"" + support::windowsPath(support::windowsGrfdumpPath()) + "\" " + arguments;
}

TEST(WindowsConsole, GrfdumpShowsItsTextWhateverTheCodePage) {
  SKIP_WITHOUT_WINE();
  const TempDir dir;
  support::writeFile(dir / "Файл.GRF", expected());
  // The plot as the Linux build draws it, 80 columns wide.
  const Outcome linux = support::run({.argv = {support::grfdumpPath(), "--plot", "Файл.GRF"},
                                      .directory = dir.path(),
                                      .environment = {{"COLUMNS", "80"}, {"LC_ALL", "C.UTF-8"}}});
  ASSERT_EQ(linux.exitStatus, 0);
  for (const char* codePage : {"437", "866", "65001"}) {
    TerminalSession check(
        {.directory = dir.path(),
         .windows = true,
         .helper = {"--code-page", codePage, "--run", grfdumpCommand("--check Файл.GRF")}});
    EXPECT_EQ(check.wait(), 0) << codePage;
    EXPECT_TRUE(check.row(0).starts_with("Файл.GRF: 1260 of 1260 records are ")) << codePage << "\n"
                                                                                 << check.screen();

    // Messages, names in them, and typed text come as they are too.
    TerminalSession missing(
        {.directory = dir.path(),
         .windows = true,
         .helper = {"--code-page", codePage, "--run", grfdumpCommand("Нет.GRF")}});
    EXPECT_EQ(missing.wait(), 2) << codePage;
    EXPECT_EQ(missing.row(0), "grfdump: Нет.GRF: File not found.") << codePage;

    TerminalSession typed({.directory = dir.path(),
                           .windows = true,
                           .helper = {"--code-page", codePage, "--keys-when", "keys-now", "Фа\\r",
                                      "--run", grfdumpCommand("-r")}});
    ASSERT_TRUE(typed.waitFor([&] { return (typed.settings().c_lflag & ECHO) == 0; }));
    support::writeFile(dir / "keys-now", "");
    EXPECT_EQ(typed.wait(), 2) << codePage;
    EXPECT_EQ(typed.row(0), "Фа") << codePage;
    EXPECT_EQ(typed.row(1),
              "grfdump: standard input:1: 'Фа' is no record, listing line or decimal number")
        << codePage << "\n"
        << typed.screen();
    fs::remove(dir / "keys-now");

    TerminalSession plot(
        {.directory = dir.path(),
         .windows = true,
         .helper = {"--code-page", codePage, "--run", grfdumpCommand("--plot Файл.GRF")}});
    EXPECT_EQ(plot.wait(), 0) << codePage;
    std::istringstream lines(linux.standardOutput);
    int row = 0;
    for (std::string line; std::getline(lines, line); ++row) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      EXPECT_EQ(plot.row(row), line) << codePage << ", row " << row << "\n" << plot.screen();
    }
  }
}

TEST(WindowsConsole, GrfdumpEndedByTheBreakFails) {
  SKIP_WITHOUT_WINE();
  {
    // Ctrl-C typed while -r reads the console.
    const TempDir dir;
    TerminalSession t({.directory = dir.path(),
                       .standardOutput = dir / "made.GRF",
                       .windows = true,
                       .helper = {"--status", "status", "--run", grfdumpCommand("-r")}});
    ASSERT_TRUE(t.waitFor([&] { return (t.settings().c_lflag & ECHO) == 0; }));
    t.type("0.5");
    ASSERT_TRUE(t.waitFor([&] { return t.row(0) == "0.5"; })) << t.screen();
    t.type("\x03");  // the terminal's interrupt character
    t.wait();
    EXPECT_EQ(support::readFile(dir / "status"), "c000013a") << t.screen();
  }
  {
    // Ctrl-Break and Ctrl-C while a long listing is written to the console:
    // the lines written stay on the screen.
    const TempDir dir;
    std::string many;
    for (int i = 0; i < 50; ++i) many += expected();
    support::writeFile(dir / "many.GRF", many);
    const Outcome linux = grfdumpLinux(dir, {"many.GRF"});
    std::set<std::string> lines;
    std::istringstream listing(linux.standardOutput);
    for (std::string line; std::getline(listing, line);) lines.insert(line);
    for (const char* event : {"1", "0"}) {
      TerminalSession t({.directory = dir.path(),
                         .windows = true,
                         .helper = {"--event-when", "now", event, "--status", "status", "--run",
                                    grfdumpCommand("many.GRF")}});
      ASSERT_TRUE(t.waitFor([&] { return lines.contains(t.row(0)); })) << t.screen();
      support::writeFile(dir / "now", "");
      t.wait();
      EXPECT_EQ(support::readFile(dir / "status"), "c000013a") << event;
      int shown = 0;
      for (int row = 0; row < 24; ++row) shown += lines.contains(t.row(row)) ? 1 : 0;
      EXPECT_GE(shown, 20) << event << "\n" << t.screen();
      fs::remove(dir / "now");
    }
  }
}

TEST(WindowsConsole, TextWrittenInPiecesShowsWholeCharacters) {
  SKIP_WITHOUT_WINE();
  struct Case {
    std::vector<std::string> pieces;  // one write each, in hex
    const char* shown;
  };
  const Case cases[] = {
      {{"D0", "A4D0", "B0"}, "Фа"},  // a character cut between two writes, twice
      {{"41FF42", "E2", "A0", "80"}, "A\uFFFDB\u2800"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    std::string command = "\"" + support::windowsPath(support::windowsHostCheckPath()) + "\" write";
    for (const std::string& piece : c.pieces) command += " " + piece;
    TerminalSession t({.directory = dir.path(), .windows = true, .helper = {"--run", command}});
    EXPECT_EQ(t.wait(), 0);
    EXPECT_EQ(t.row(0), c.shown) << t.screen();
  }
}

TEST(WindowsConsole, CtrlZEnterEndsGrfdumpReadingTheConsole) {
  SKIP_WITHOUT_WINE();
  {
    const TempDir dir;
    TerminalSession t(
        {.directory = dir.path(),
         .standardOutput = dir / "made.GRF",
         .windows = true,
         .helper = {"--keys-when", "keys-now", "0.5\\r\\z\\r", "--run", grfdumpCommand("-r")}});
    ASSERT_TRUE(t.waitFor([&] { return (t.settings().c_lflag & ECHO) == 0; }));
    support::writeFile(dir / "keys-now", "");
    EXPECT_EQ(t.wait(), 0) << t.screen();
    EXPECT_EQ(support::readFile(dir / "made.GRF").size(), 6u);
  }
  {
    // The end of the input for every reader: no bytes at all here.
    const TempDir dir;
    TerminalSession t(
        {.directory = dir.path(),
         .windows = true,
         .helper = {"--keys-when", "keys-now", "\\z\\r", "--run", grfdumpCommand("")}});
    ASSERT_TRUE(t.waitFor([&] { return (t.settings().c_lflag & ECHO) == 0; }));
    support::writeFile(dir / "keys-now", "");
    EXPECT_EQ(t.wait(), 2);
    EXPECT_TRUE(t.waitForText("grfdump: standard input: empty file")) << t.screen();
  }
}

TEST(WindowsConsole, KeysOfTheWindowsConsole) {
  SKIP_WITHOUT_WINE();
  struct Case {
    const char* name;
    const char* keys;  // as console_helper.exe takes them
    const char* line;  // the line shown when Enter ends it
  };
  const Case cases[] = {
      // Esc erases the line at once: the key right behind it is a key of its own.
      {"Esc", "ab\\ec\\r", "c"},
      {"Esc, Esc", "ab\\e\\ec\\r", "c"},
      // The character of Alt and the keypad comes as Alt is let go.
      {"Alt+numpad", "a\\a0444\\a0416\\r", "aфЖ"},
      // Alt with a key types nothing, as on a terminal; AltGr types.
      {"Alt+letter", "a\\mx\\MXb\\m1\\r", "ab"},
      {"AltGr", "a\\g@\\gж\\g{\\r", "a@ж{"},
  };
  for (const Case& c : cases) {
    Session s({.windows = true, .helper = {"--keys-when", "keys-now", c.keys}});
    ASSERT_TRUE(s.terminal.waitForPrompt()) << c.name << "\n" << s.terminal.screen();
    support::writeFile(s.dir / "keys-now", "");
    EXPECT_EQ(s.terminal.wait(), 0) << c.name;
    EXPECT_EQ(s.terminal.row(1), c.line) << c.name << "\n" << s.terminal.screen();
  }
}

}  // namespace console_cases
