// The sample file reader, run for real on files the program wrote and on
// files spoiled on purpose.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program.hpp"

namespace {

using support::Outcome;
using support::TempDir;

// A directory holding the program's own Graphic.GRF.
struct Written {
  TempDir dir;
  std::string file;
  Written() {
    EXPECT_EQ(support::run({.directory = dir.path()}).exitStatus, 0);
    file = support::readFile(dir / "Graphic.GRF");
  }
};

Outcome grfdump(const TempDir& dir, std::vector<std::string> args,
                std::vector<std::pair<std::string, std::string>> environment = {}) {
  args.insert(args.begin(), support::grfdumpPath());
  return support::run({.argv = args, .directory = dir.path(), .environment = environment});
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(Grfdump, CheckFindsTheProgramsFileExact) {
  const Written w;
  const Outcome o = grfdump(w.dir, {"--check", "Graphic.GRF"});
  EXPECT_EQ(o.exitStatus, 0);
  EXPECT_EQ(o.standardOutput,
            "Graphic.GRF: 1260 of 1260 records are the correctly rounded sine of their argument\n"
            "largest difference: none\n");
  EXPECT_EQ(o.standardError, "");
}

TEST(Grfdump, CheckNamesTheRecordOneUnitOff) {
  const Written w;
  std::string spoiled = w.file;
  spoiled[6 * 499 + 1] = static_cast<char>(
      spoiled[6 * 499 + 1] +
      1);  // record 500, sin 5 < 0: one unit larger in magnitude is one unit smaller
  support::writeFile(w.dir / "spoiled.GRF", spoiled);
  const Outcome o = grfdump(w.dir, {"--check", "spoiled.GRF"});
  EXPECT_EQ(o.exitStatus, 1);
  const auto out = lines(o.standardOutput);
  ASSERT_EQ(out.size(), 2u) << o.standardOutput;
  EXPECT_EQ(out[0],
            "spoiled.GRF: 1259 of 1260 records are the correctly rounded sine of their argument");
  EXPECT_EQ(out[1].substr(0, 61), "largest difference: -1 units in the last place at record 500,");
  EXPECT_NE(out[1].find("in value at record 500"), std::string::npos) << out[1];
}

TEST(Grfdump, TruncatedOddSizedEmptyAndMissingFiles) {
  const Written w;
  support::writeFile(w.dir / "short.GRF", w.file.substr(0, 600));
  support::writeFile(w.dir / "odd.GRF", w.file.substr(0, 7557));
  support::writeFile(w.dir / "empty.GRF", "");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;  // start of standard output
    std::string error;   // standard error
  };
  const Case cases[] = {
      {{"--check", "short.GRF"},
       1,
       "short.GRF: 100 of 100 records are the correctly rounded sine",
       ""},
      {{"--check", "odd.GRF"},
       2,
       "odd.GRF: 1259 of 1259 records",
       "grfdump: odd.GRF: 3 bytes after the last whole record (a record is 6 bytes)\n"},
      {{"odd.GRF"},
       2,
       "     1  7A B0 48 57 D6 23     0.00999983333418\n",
       "grfdump: odd.GRF: 3 bytes after the last whole record (a record is 6 bytes)\n"},
      {{"empty.GRF"}, 2, "", "grfdump: empty.GRF: empty file\n"},
      {{"--check", "missing.GRF"}, 2, "", "grfdump: missing.GRF: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = grfdump(w.dir, c.args);
    EXPECT_EQ(o.exitStatus, c.status) << c.args.back();
    EXPECT_EQ(o.standardOutput.substr(0, c.output.size()), c.output) << c.args.back();
    EXPECT_EQ(o.standardError, c.error) << c.args.back();
  }
  EXPECT_EQ(lines(grfdump(w.dir, {"odd.GRF"}).standardOutput).size(), 1259u);
  EXPECT_NE(grfdump(w.dir, {"--check", "short.GRF"}).standardOutput.find("holds 100 records"),
            std::string::npos);
}

TEST(Grfdump, CsvReadsBackAsTheFile) {
  const Written w;
  const Outcome o = grfdump(w.dir, {"--csv", "Graphic.GRF"});
  ASSERT_EQ(o.exitStatus, 0);
  const auto rows = lines(o.standardOutput);
  ASSERT_EQ(rows.size(), 1261u);
  EXPECT_EQ(rows[0], "record,bytes,value,note");
  for (std::size_t k = 1; k <= 1260; ++k) {
    std::istringstream row(rows[k]);
    std::string number, bytes, value, note;
    std::getline(row, number, ',');
    std::getline(row, bytes, ',');
    std::getline(row, value, ',');
    std::getline(row, note);
    ASSERT_EQ(std::stoul(number), k);
    std::string stored;
    for (std::size_t i = 0; i < 6; ++i)
      stored += static_cast<char>(std::stoul(bytes.substr(3 * i, 2), nullptr, 16));
    ASSERT_EQ(stored, w.file.substr(6 * (k - 1), 6)) << k;
    const double sine = std::stod(value);
    ASSERT_GT(sine, -1);
    ASSERT_LT(sine, 1);
    ASSERT_EQ(note, "");
  }
}

TEST(Grfdump, ZeroWithStrayBytesIsShownAsZeroAndFlagged) {
  const TempDir dir;
  support::writeFile(dir / "z.GRF",
                     std::string("\x00\x12\x34\x56\x78\x9a\x81\x00\x00\x00\x00\x00", 12));
  const Outcome o = grfdump(dir, {"z.GRF"});
  EXPECT_EQ(o.exitStatus, 0);
  EXPECT_EQ(o.standardOutput,
            "     1  00 12 34 56 78 9A                    0  zero with stray bytes\n"
            "     2  81 00 00 00 00 00                    1\n");
  EXPECT_EQ(o.standardError,
            "grfdump: z.GRF: record 1 has exponent byte 0 but other bytes set: read as zero\n");
}

TEST(Grfdump, PlotsAndCommandLine) {
  const Written w;
  const Outcome ascii =
      grfdump(w.dir, {"--plot", "Graphic.GRF"}, {{"LC_ALL", "C"}, {"COLUMNS", "60"}});
  EXPECT_EQ(ascii.exitStatus, 0);
  const auto rows = lines(ascii.standardOutput);
  ASSERT_EQ(rows.size(), 16u);
  for (const auto& r : rows) {
    EXPECT_LE(r.size(), 60u);
    for (const char c : r)
      EXPECT_TRUE(c == ' ' || c == '*' || c == '-' || c == '0' || c == '1') << r;
  }
  const Outcome braille = grfdump(w.dir, {"--plot", "Graphic.GRF"}, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_NE(braille.standardOutput.find("\xe2\xa3"), std::string::npos);  // braille dots

  const Outcome svg = grfdump(w.dir, {"--svg", "Graphic.GRF"});
  EXPECT_EQ(svg.exitStatus, 0);
  EXPECT_EQ(svg.standardOutput.substr(0, 4), "<svg");
  EXPECT_NE(svg.standardOutput.find("<polyline"), std::string::npos);
  EXPECT_EQ(svg.standardOutput.substr(svg.standardOutput.size() - 7), "</svg>\n");

  EXPECT_EQ(grfdump(w.dir, {"--help"}).exitStatus, 0);
  EXPECT_EQ(grfdump(w.dir, {"--frobnicate", "Graphic.GRF"}).exitStatus, 2);
  EXPECT_EQ(grfdump(w.dir, {}).exitStatus, 2);
  EXPECT_EQ(grfdump(w.dir, {"--csv", "--check", "Graphic.GRF"}).exitStatus, 2);
}

}  // namespace
