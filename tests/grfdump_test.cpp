// The sample file reader, run for real: on files the program wrote, files
// spoiled on purpose, devices, pipes, sockets and closed handles.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "grfdump/listing.hpp"
#include "numeric/decimal.hpp"
#include "numeric/stored_form.hpp"
#include "sampler/samples.hpp"
#include "tests/support/program.hpp"

namespace {

using support::Outcome;
using support::TempDir;

constexpr std::size_t RecordSize = numeric::SixByteReal::StoredSize;
constexpr auto Samples = static_cast<std::size_t>(sampler::SampleCount);

const std::string& sampleFile() {
  static const std::string file = support::expectedSampleFile();
  return file;
}

// A directory holding a good Graphic.GRF.
struct Sampled {
  TempDir dir;
  Sampled() { support::writeFile(dir / "Graphic.GRF", sampleFile()); }
};

Outcome grfdump(const TempDir& dir, std::vector<std::string> args,
                std::vector<std::pair<std::string, std::string>> environment = {},
                std::optional<std::string> input = "") {
  args.insert(args.begin(), support::grfdumpPath());
  return support::run(
      {.argv = args, .directory = dir.path(), .input = input, .environment = environment});
}

// A shell command line in `dir`, with $G standing for grfdump (sanitized) and
// $P for the same program built without the sanitizers, and with limits.
Outcome shell(const TempDir& dir, const std::string& command,
              std::vector<std::pair<int, rlim_t>> limits = {}) {
  return support::run({.argv = {"/bin/sh", "-c", command},
                       .directory = dir.path(),
                       .environment = {{"G", support::grfdumpPath()}, {"P", GRFDUMP_PLAIN}},
                       .limits = limits});
}

std::string contents(FILE* f) {
  std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), f), text.size());
  std::fclose(f);
  return text;
}

// Runs grfdump with `args` and a pipe as standard input, and sends `pieces`
// into the pipe, each once the one before has been read from it: each read
// takes one piece.
Outcome inPieces(const std::vector<std::string>& args, const std::vector<std::string>& pieces) {
  int in[2];
  EXPECT_EQ(::pipe(in), 0);
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(::fileno(out), 1);
    ::dup2(::fileno(err), 2);
    ::close(in[1]);
    std::vector<std::string> copy = args;
    copy.insert(copy.begin(), support::grfdumpPath());
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  for (const std::string& piece : pieces) {
    EXPECT_EQ(::write(in[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    // Until the pipe is empty, or the program has gone (and the pipe stays full).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int left = 1; left > 0 && std::chrono::steady_clock::now() < deadline;) {
      if (::ioctl(in[1], FIONREAD, &left) != 0) break;
      if (left > 0) ::poll(nullptr, 0, 1);
    }
  }
  ::close(in[1]);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  Outcome o;
  o.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  o.standardOutput = contents(out);
  o.standardError = contents(err);
  return o;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string record(std::size_t k) { return sampleFile().substr(RecordSize * (k - 1), RecordSize); }

// ----------------------------------------------------------------------------
// Check
// ----------------------------------------------------------------------------

TEST(Check, TheProgramsOwnFileIsExact) {
  const TempDir dir;
  ASSERT_EQ(support::run({.directory = dir.path()}).exitStatus, 0);
  const Outcome o = grfdump(dir, {"--check", "Graphic.GRF"});
  EXPECT_EQ(o.exitStatus, 0);
  EXPECT_EQ(o.standardOutput,
            "Graphic.GRF: 1260 of 1260 records are the correctly rounded sine of their argument\n"
            "Graphic.GRF: largest difference: none\n");
  EXPECT_EQ(o.standardError, "");
}

// Record k one unit larger in its stored magnitude: for a negative sine that
// is one unit smaller.
std::string spoiled(std::initializer_list<std::size_t> records) {
  std::string file = sampleFile();
  for (const std::size_t k : records) ++file[RecordSize * (k - 1) + 1];
  return file;
}

TEST(Check, CountsTheRecordsThatDifferAndNamesTheFirstFew) {
  const Sampled s;
  support::writeFile(s.dir / "one.GRF", spoiled({500}));
  support::writeFile(s.dir / "seven.GRF", spoiled({3, 9, 500, 501, 502, 503, 1260}));
  std::string stray = sampleFile();
  for (const std::size_t k : {20u, 30u, 40u, 50u, 60u, 70u}) stray[RecordSize * (k - 1)] = 0;
  support::writeFile(s.dir / "stray.GRF", stray);

  const Outcome one = grfdump(s.dir, {"--check", "one.GRF"});
  EXPECT_EQ(one.exitStatus, 1);
  EXPECT_EQ(one.standardOutput,
            "one.GRF: 1259 of 1260 records are the correctly rounded sine of their argument\n"
            "one.GRF: 1 record differs: 500 (-1 unit)\n"
            "one.GRF: largest difference: -1 unit in the last place at record 500, -9.09e-13 in "
            "value at record 500\n");

  const auto seven = lines(grfdump(s.dir, {"--check", "seven.GRF"}).standardOutput);
  ASSERT_EQ(seven.size(), 3u);
  EXPECT_EQ(seven[1],
            "seven.GRF: 7 records differ: 3 (+1 unit), 9 (+1 unit), 500 (-1 unit), 501 (-1 unit), "
            "502 (-1 unit), ...");

  // Zeros with stray bytes: counted, the first few named, once.
  const Outcome zeros = grfdump(s.dir, {"--check", "stray.GRF"});
  EXPECT_EQ(zeros.exitStatus, 1);
  EXPECT_NE(zeros.standardOutput.find("stray.GRF: 6 records differ: 20 ("), std::string::npos);
  EXPECT_EQ(zeros.standardError,
            "grfdump: stray.GRF: 6 records have exponent byte 0 but other bytes set, read as zero: "
            "20, 30, 40, 50, 60, ...\n");
}

TEST(Check, ShortLongOddAndEmptyFiles) {
  const Sampled s;
  support::writeFile(s.dir / "short.GRF", sampleFile().substr(0, 600));
  support::writeFile(s.dir / "long.GRF", sampleFile() + record(1));
  support::writeFile(s.dir / "odd.GRF", sampleFile().substr(0, 7557));
  support::writeFile(s.dir / "one-more.GRF", sampleFile() + "x");
  support::writeFile(s.dir / "empty.GRF", "");
  struct Case {
    const char* file;
    int status;
    std::string output;  // standard output
    std::string error;   // standard error
  };
  const Case cases[] = {
      {"short.GRF", 1,
       "short.GRF: 100 of 100 records are the correctly rounded sine of their argument\n"
       "short.GRF: holds 100 records, the program writes 1260\n"
       "short.GRF: largest difference: none\n",
       ""},
      {"long.GRF", 1,
       "long.GRF: 1260 of 1260 records are the correctly rounded sine of their argument\n"
       "long.GRF: holds more than 1260 records, the program writes 1260\n"
       "long.GRF: largest difference: none\n",
       ""},
      {"odd.GRF", 2, "odd.GRF: 1259 of 1259 records",
       "grfdump: odd.GRF: 3 bytes after the last whole record (a record is 6 bytes)\n"},
      {"one-more.GRF", 2, "one-more.GRF: 1260 of 1260 records",
       "grfdump: one-more.GRF: 1 byte after the last whole record (a record is 6 bytes)\n"},
      {"empty.GRF", 2, "empty.GRF: 0 of 0 records", "grfdump: empty.GRF: empty file\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = grfdump(s.dir, {"--check", c.file});
    EXPECT_EQ(o.exitStatus, c.status) << c.file;
    EXPECT_EQ(o.standardOutput.substr(0, c.output.size()), c.output) << c.file;
    EXPECT_EQ(o.standardError, c.error) << c.file;
  }
}

// The answer is known at record 1261: an endless input ends the check.
TEST(Check, StopsReadingOnceTheAnswerIsKnown) {
  const TempDir dir;
  const Outcome o = grfdump(dir, {"--check", "/dev/zero"});
  EXPECT_EQ(o.exitStatus, 1);
  EXPECT_NE(o.standardOutput.find("/dev/zero: holds more than 1260 records"), std::string::npos);
}

// A zero with stray bytes after record 1261 is not read, so not reported,
// whether the records come in one read or one at a time through a pipe.
TEST(Check, ReportsOnlyTheRecordsItRead) {
  const Sampled s;
  support::writeFile(s.dir / "longer.GRF",
                     sampleFile() + record(1) + std::string("\0\1\0\0\0\0", RecordSize));
  for (const std::string command : {"$G --check longer.GRF",
                                    "for i in $(seq 0 1261); do dd if=longer.GRF bs=6 skip=$i "
                                    "count=1 2>/dev/null; done | $G --check"}) {
    const Outcome o = shell(s.dir, command);
    EXPECT_EQ(o.exitStatus, 1) << command;
    EXPECT_NE(o.standardOutput.find("holds more than 1260 records"), std::string::npos) << command;
    EXPECT_EQ(o.standardError, "") << command;
  }
}

// ----------------------------------------------------------------------------
// Listing and CSV
// ----------------------------------------------------------------------------

TEST(Listing, LinesAndRowsOfTheFile) {
  const Sampled s;
  const auto listing = lines(grfdump(s.dir, {"Graphic.GRF"}).standardOutput);
  ASSERT_EQ(listing.size(), Samples);
  EXPECT_EQ(listing[0], "     1  7A B0 48 57 D6 23      0.00999983333418");
  EXPECT_EQ(listing[2], "     3  7B B3 8C 1F B9 75       0.0299955002025");
  const auto csv = lines(grfdump(s.dir, {"--csv", "Graphic.GRF"}).standardOutput);
  ASSERT_EQ(csv.size(), Samples + 1);
  EXPECT_EQ(csv[0], "record,bytes,value,note");
  EXPECT_EQ(csv[1], "1,7A B0 48 57 D6 23,0.00999983333418,");

  support::writeFile(s.dir / "z.GRF",
                     std::string("\x00\x12\x34\x56\x78\x9a\x81\x00\x00\x00\x00\x00", 12));
  const Outcome z = grfdump(s.dir, {"z.GRF"});
  EXPECT_EQ(z.exitStatus, 0);
  EXPECT_EQ(z.standardOutput,
            "     1  00 12 34 56 78 9A                     0  zero with stray bytes\n"
            "     2  81 00 00 00 00 00                     1\n");
  EXPECT_EQ(z.standardError,
            "grfdump: z.GRF: 1 record has exponent byte 0 but other bytes set, read as zero: 1\n");
  EXPECT_EQ(grfdump(s.dir, {"--csv", "z.GRF"}).standardOutput,
            "record,bytes,value,note\n1,00 12 34 56 78 9A,0,zero with stray bytes\n"
            "2,81 00 00 00 00 00,1,\n");
}

// A record that has come is listed before the next one comes: the writer
// here sends the second only once the first line is out (or after 10 s).
// The value column holds the longest value as it holds the others.
TEST(Listing, OneWidthForEveryValue) {
  const TempDir dir;
  const Outcome o = shell(dir, "printf '1\\n-1.0117558476995e-25\\n' | $G -r | $G");
  const auto rows = lines(o.standardOutput);
  ASSERT_EQ(rows.size(), 2u) << o.standardError;
  EXPECT_EQ(rows[0].size(), rows[1].size());
  EXPECT_TRUE(rows[1].ends_with("  -1.0117558476995e-25")) << rows[1];
}

TEST(Listing, ShowsEachRecordAsItComes) {
  const TempDir dir;
  const Outcome o =
      shell(dir,
            "(printf '\\201\\0\\0\\0\\0\\0'; i=0; while [ ! -s out ] && [ $i -lt 200 ]; do "
            "sleep 0.05; i=$((i+1)); done; [ -s out ] || echo waited >&2; "
            "printf '\\202\\0\\0\\0\\0\\0') | $G > out; cat out");
  EXPECT_EQ(o.standardError, "");
  EXPECT_EQ(o.standardOutput,
            "     1  81 00 00 00 00 00                     1\n"
            "     2  82 00 00 00 00 00                     2\n");
}

// ----------------------------------------------------------------------------
// Round trips through the listing, CSV and -r
// ----------------------------------------------------------------------------

// The line reader of -r on its own: what each kind of line stands for.
TEST(ListingLine, WhatEachLineStandsFor) {
  using Kind = grfdump::LineRecord::Kind;
  struct Case {
    std::string line;
    Kind kind;
    std::string record = {};  // Record and Mismatch: its bytes
    std::string value = {};   // Mismatch: the value column
  };
  const Case cases[] = {
      {"     1  7A B0 48 57 D6 23      0.00999983333418", Kind::Record, "7A B0 48 57 D6 23"},
      {"1,7A B0 48 57 D6 23,0.00999983333418,", Kind::Record, "7A B0 48 57 D6 23"},
      {"1  81 00 00 00 00 00", Kind::Record, "81 00 00 00 00 00"},
      {"1,81 00 00 00 00 00", Kind::Record, "81 00 00 00 00 00"},
      {"1  81 00 00 00 00 00  1.000e0", Kind::Record, "81 00 00 00 00 00"},
      {"3  00 12 34 56 78 9A  0  zero with stray bytes", Kind::Record, "00 12 34 56 78 9A"},
      {"4,00 12 34 56 78 9A,-0.0,zero with stray bytes", Kind::Record, "00 12 34 56 78 9A"},
      {"5\t7a b0 48 57 d6 23 \t  \t  0.00999983333418", Kind::Record, "7A B0 48 57 D6 23"},
      {"-1", Kind::Record, "81 00 00 00 00 80"},
      {"  1.5e-3\t", Kind::Record, "77 54 E3 A5 9B 44"},
      {"2.5e-39", Kind::Record, "00 00 00 00 00 00"},
      // The CR of a CR LF line end, also where blanks follow it.
      {"0.5\r", Kind::Record, "80 00 00 00 00 00"},
      {"0.5\r  \t", Kind::Record, "80 00 00 00 00 00"},
      {"1,81 00 00 00 00 00,1,\r", Kind::Record, "81 00 00 00 00 00"},
      {"", Kind::Nothing},
      {" \t\r", Kind::Nothing},
      {"record,bytes,value,note", Kind::Nothing},
      {"==> Graphic.GRF <==", Kind::Nothing},
      {"\x1A", Kind::End},
      {"\x1A"
       "1",
       Kind::End},
      {"1e39", Kind::TooLarge},
      {"-1.7014118346047e38", Kind::TooLarge},
      {"1,81 00 00 00 00 00,2", Kind::Mismatch, "81 00 00 00 00 00", "2"},
      {"1  7A B0 48 57 D6 23  0.00999983333419", Kind::Mismatch, "7A B0 48 57 D6 23",
       "0.00999983333419"},
      {"1  00 12 34 56 78 9A  1  zero with stray bytes", Kind::Mismatch, "00 12 34 56 78 9A", "1"},
      // A CR is a line end only at the end, and only one.
      {"0\r5", Kind::Unknown},
      {"0.5\r\r", Kind::Unknown},
      {"0.5 \r \r", Kind::Unknown},
      {"1,81 00 00 00 00 00,1,\r\r", Kind::Unknown},
      {"seven", Kind::Unknown},
      {" 1\x1A", Kind::Unknown},
      {"1  7A B0 48 57 D6", Kind::Unknown},
      {"1  7A B0 48 57 D6 2G", Kind::Unknown},
      {"1  7A B0 48 57 D6\t23", Kind::Unknown},
      {"1  7A B0 48 57 D6 23 7A B0 48 57 D6 23  0.00999983333418", Kind::Unknown},
      {"1,7A B0 48 57 D6 23,0.00999983333418,,", Kind::Unknown},
      {"1  81 00 00 00 00 00  1  zero with stray bytes", Kind::Unknown},
      {"1  81 00 00 00 00 00  1  zero", Kind::Unknown},
      {"==> Graphic.GRF", Kind::Unknown},
  };
  for (const auto& c : cases) {
    const grfdump::LineRecord r = grfdump::recordOfLine(c.line);
    EXPECT_EQ(r.kind, c.kind) << c.line;
    if (c.kind == Kind::Record || c.kind == Kind::Mismatch) {
      EXPECT_EQ(numeric::hex(r.record), c.record) << c.line;
    }
    if (c.kind == Kind::Mismatch) {
      EXPECT_EQ(r.value, c.value) << c.line;
    }
  }
}

// Every line the listing and the CSV write reads back to its record: values
// of every exponent, zeros with stray bytes among them.
TEST(ListingLine, EveryWrittenLineReadsBack) {
  std::mt19937_64 rng(2718);
  char line[grfdump::MaxLineLength];
  for (int i = 0; i < 200000; ++i) {
    const auto stored = rng() & 0xFFFF'FFFF'FFFF;
    const auto a = numeric::SixByteReal::fromStored(i % 50 == 0 ? stored & ~0xFFull : stored);
    const auto number = static_cast<std::uint64_t>(i) * 7919;
    for (const auto write : {grfdump::writeListingLine, grfdump::writeCsvLine}) {
      const char* end = write(line, number, a);
      const std::string_view text(line, static_cast<std::size_t>(end - line - 1));  // no newline
      const grfdump::LineRecord r = grfdump::recordOfLine(text);
      ASSERT_EQ(r.kind, grfdump::LineRecord::Kind::Record) << text;
      ASSERT_EQ(r.record.stored(), a.stored()) << text;
    }
  }
}

// Every record of a real file and of random ones: the bytes column gives
// the record back, and the value column alone the value.
TEST(Reverse, EveryRecordComesBackThroughListingCsvAndValues) {
  std::mt19937_64 rng(6);
  std::string random;
  for (int i = 0; i < 30000; ++i) {
    std::uint64_t stored = rng();
    if (i % 10 == 0) stored &= ~std::uint64_t{0xFF};  // zeros with stray bytes
    for (std::size_t b = 0; b < RecordSize; ++b) random += static_cast<char>(stored >> (8 * b));
  }
  const TempDir dir;
  support::writeFile(dir / "Graphic.GRF", sampleFile());
  support::writeFile(dir / "random.GRF", random);
  for (const std::string file : {"Graphic.GRF", "random.GRF"}) {
    const std::string bytes = support::readFile(dir / file);
    for (const std::string command :
         {"$G F | $G -r", "$G --csv F | $G -r", "$G F | $G -r -", "$G --csv F > t; $G -r t"}) {
      std::string line = command;
      for (std::size_t at; (at = line.find(" F")) != std::string::npos;)
        line.replace(at, 2, " " + file);
      const Outcome o = shell(dir, line);
      EXPECT_EQ(o.exitStatus, 0) << line << o.standardError;
      EXPECT_TRUE(o.standardOutput == bytes) << line;
    }
    // The values alone: the same value, a zero with stray bytes as six zeros.
    const Outcome values = shell(dir, "$G " + file + " | awk '{print $8}' | $G -r");
    ASSERT_EQ(values.standardOutput.size(), bytes.size()) << file;
    for (std::size_t at = 0; at < bytes.size(); at += RecordSize) {
      const bool zero = bytes[at] == 0;
      const std::string want = zero ? std::string(RecordSize, '\0') : bytes.substr(at, RecordSize);
      ASSERT_TRUE(values.standardOutput.substr(at, RecordSize) == want)
          << file << " record " << at / RecordSize + 1;
    }
  }
}

// "Written before it" counts the records that reached the output: none on a
// full device. A line may be as long as the limit that the message names.
TEST(Reverse, CountsWhatReachedTheOutputAndHoldsLinesToTheirLimit) {
  const TempDir dir;
  const Outcome full = shell(dir, "printf '1\\n2\\nx\\n' | $G -r > /dev/full");
  EXPECT_EQ(full.exitStatus, 2);
  EXPECT_EQ(full.standardError,
            "grfdump: standard input:3: 'x' is no record, listing line or decimal number\n"
            "grfdump: 0 records written before it\n"
            "grfdump: write error: No space left on device\n");
  const Outcome file = shell(dir, "(seq 20000; echo x) | $G -r > out; wc -c < out");
  EXPECT_EQ(file.standardOutput, "120000\n");
  EXPECT_NE(file.standardError.find("\ngrfdump: 20000 records written before it\n"),
            std::string::npos);

  constexpr std::size_t Limit = 1048576;
  support::writeFile(dir / "longest.txt", std::string(Limit - 1, ' ') + "1\n");
  support::writeFile(dir / "longer.txt", "2\n" + std::string(Limit, ' ') + "1\n");
  const Outcome longest = grfdump(dir, {"-r", "longest.txt"});
  EXPECT_EQ(longest.exitStatus, 0);
  EXPECT_EQ(longest.standardOutput, std::string("\x81\0\0\0\0\0", RecordSize));
  const Outcome longer = grfdump(dir, {"-r", "longer.txt"});
  EXPECT_EQ(longer.exitStatus, 2);
  EXPECT_EQ(longer.standardError,
            "grfdump: longer.txt:2: line longer than 1048576 bytes\n"
            "grfdump: 1 record written before it\n");
  // The CR of a CR LF line end is not part of the line, whether a newline
  // follows or the input ends.
  support::writeFile(dir / "crlf.txt",
                     std::string(Limit - 1, ' ') + "1\r\n" + std::string(Limit - 1, ' ') + "1\r");
  const Outcome crlf = grfdump(dir, {"-r", "crlf.txt"});
  EXPECT_EQ(crlf.exitStatus, 0) << crlf.standardError;
  EXPECT_EQ(crlf.standardOutput.size(), 2 * RecordSize);
  support::writeFile(dir / "longcr.txt", std::string(Limit, ' ') + "1\r\n");
  EXPECT_EQ(grfdump(dir, {"-r", "longcr.txt"}).standardError,
            "grfdump: longcr.txt:1: line longer than 1048576 bytes\n"
            "grfdump: 0 records written before it\n");
  support::writeFile(dir / "longend.txt", "1\n" + std::string(Limit, ' ') + "1");
  EXPECT_EQ(grfdump(dir, {"-r", "longend.txt"}).standardError,
            "grfdump: longend.txt:2: line longer than 1048576 bytes\n"
            "grfdump: 1 record written before it\n");
}

// Text in UTF-16 with its byte-order mark, as Windows editors save
// "Unicode", in either byte order, cut anywhere by the reads of a pipe: the
// same records, and messages that show the characters, those above U+FFFF
// (two code units) too.
TEST(Reverse, ReadsUtf16Text) {
  const Sampled s;
  const auto listing = lines(grfdump(s.dir, {"Graphic.GRF"}).standardOutput);
  const std::string text =
      listing[0] + "\r\n" + listing[1] + "\n" + listing[2] + "\r\n0.5\r\n\U0001F600\r\n";
  for (const bool bigEndian : {false, true}) {
    std::string utf16 = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < text.size();) {
      // The one character beyond ASCII, U+1F600, is D83D DE00 in UTF-16.
      const bool smile = text.compare(i, 4, "\U0001F600") == 0;
      const std::vector<unsigned> units =
          smile ? std::vector<unsigned>{0xD83D, 0xDE00} : std::vector<unsigned>{unsigned(text[i])};
      for (const unsigned u : units) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        utf16 += bigEndian ? std::string{high, low} : std::string{low, high};
      }
      i += smile ? 4 : 1;
    }
    // The mark cut in two, then pieces of odd sizes: code units and the
    // pair of surrogates cut too.
    std::vector<std::string> pieces = {utf16.substr(0, 1)};
    for (std::size_t at = 1; at < utf16.size(); at += 7) pieces.push_back(utf16.substr(at, 7));
    const Outcome o = inPieces({"-r"}, pieces);
    EXPECT_EQ(o.exitStatus, 2) << bigEndian;
    EXPECT_TRUE(o.standardOutput ==
                record(1) + record(2) + record(3) + std::string("\x80\0\0\0\0\0", 6))
        << bigEndian;
    EXPECT_EQ(o.standardError,
              "grfdump: standard input:5: '\U0001F600' is no record, listing line or decimal "
              "number\n"
              "grfdump: 4 records written before it\n")
        << bigEndian;
  }
}

// A lone surrogate is no character: it stays in the text as its three bytes
// and makes no record, also as the very last unit of the input, where no
// second half can come any more.
TEST(Reverse, ALoneSurrogateInUtf16TextIsNoRecord) {
  const TempDir dir;
  struct Case {
    std::string utf16;  // little-endian, after the byte-order mark
    std::string error;
  };
  const Case cases[] = {
      {std::string("0\0.\0"
                   "5\0\x00\xD8",
                   8),
       "grfdump: standard input:1: '0.5\\xED\\xA0\\x80' is no record, listing line or decimal "
       "number\n"
       "grfdump: 0 records written before it\n"},
      {std::string("1\0\n\0\x00\xDC"
                   "2\0\n\0",
                   10),
       "grfdump: standard input:2: '\\xED\\xB0\\x802' is no record, listing line or decimal "
       "number\n"
       "grfdump: 1 record written before it\n"},
      {std::string("1\0\n\0\x00", 5),  // half a unit at the end
       "grfdump: standard input:2: '\xEF\xBF\xBD' is no record, listing line or decimal number\n"
       "grfdump: 1 record written before it\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = grfdump(dir, {"-r"}, {}, "\xFF\xFE" + c.utf16);
    EXPECT_EQ(o.exitStatus, 2) << o.standardError;
    EXPECT_EQ(o.standardError, c.error);
  }
}

TEST(Reverse, DecimalsTiesAndLinesThatAreNoRecord) {
  const TempDir dir;
  support::writeFile(dir / "ties.txt",
                     "1.0000000000009094947017729282379150390625\n"
                     "  1.0000000000009094947017729282379150390624999\t\r\n"
                     "\n"
                     "-1\n0.01\n1.5e-3\n"
                     "\x1A\r\n1e39\n");  // Ctrl-Z ends the text, as DOS text files end
  const Outcome ties = grfdump(dir, {"-r", "ties.txt"});
  EXPECT_EQ(ties.exitStatus, 0) << ties.standardError;
  std::string hex;
  for (std::size_t at = 0; at < ties.standardOutput.size(); at += RecordSize) {
    numeric::SixByteReal::Bytes b{};
    for (std::size_t i = 0; i < RecordSize; ++i)
      b[i] = static_cast<std::uint8_t>(ties.standardOutput[at + i]);
    hex += numeric::hex(numeric::fromBytes(b)) + "\n";
  }
  EXPECT_EQ(hex,
            "81 01 00 00 00 00\n81 00 00 00 00 00\n81 00 00 00 00 80\n7A 71 3D 0A D7 23\n"
            "77 54 E3 A5 9B 44\n");

  // Taken: a UTF-8 byte-order mark before the first line; a value column
  // spelled otherwise than grfdump writes it that reads back to the bytes; a
  // zero with stray bytes beside its value, 0, and its note; digits in small
  // letters; runs of spaces and tabs of any length.
  support::writeFile(dir / "good.txt",
                     "\xEF\xBB\xBF"
                     "1.5e-3\n"
                     "1  81 00 00 00 00 00  1.000e0\n"
                     "2,7A B0 48 57 D6 23,+0.0099998333341800\n"
                     "3  00 12 34 56 78 9A  0  zero with stray bytes\n"
                     "4,00 12 34 56 78 9A,-0.0,zero with stray bytes\n"
                     "5\t7a b0 48 57 d6 23 \t  \t    \t  0.00999983333418\n"
                     "6 81 00 00 00 00 00\t1\n");
  const Outcome good = grfdump(dir, {"-r", "good.txt"});
  EXPECT_EQ(good.exitStatus, 0) << good.standardError;
  EXPECT_EQ(good.standardOutput, std::string("\x77\x54\xE3\xA5\x9B\x44"
                                             "\x81\0\0\0\0\0"
                                             "\x7A\xB0\x48\x57\xD6\x23"
                                             "\0\x12\x34\x56\x78\x9A"
                                             "\0\x12\x34\x56\x78\x9A"
                                             "\x7A\xB0\x48\x57\xD6\x23"
                                             "\x81\0\0\0\0\0",
                                             42));

  struct Case {
    std::string text;
    std::string error;
    std::size_t written;
  };
  const Case cases[] = {
      {"1\n2\n1e39\n3\n",
       "grfdump: bad.txt:3: '1e39' is beyond the largest value\n"
       "grfdump: 2 records written before it\n",
       2},
      {"0.5\nseven\n",
       "grfdump: bad.txt:2: 'seven' is no record, listing line or decimal number\n"
       "grfdump: 1 record written before it\n",
       1},
      {"     1  7A B0 48 57 D6\n",
       "grfdump: bad.txt:1: '1  7A B0 48 57 D6' is no record, listing line or decimal number\n"
       "grfdump: 0 records written before it\n",
       0},
      {"1\nx\x1A\n",  // Ctrl-Z ends the text only at the start of a line
       "grfdump: bad.txt:2: 'x\\x1A' is no record, listing line or decimal number\n"
       "grfdump: 1 record written before it\n",
       1},
      {"1e5\n\x1b[2J" + std::string(50, 'x') + "\n",
       "grfdump: bad.txt:2: '\\x1B[2J" + std::string(36, 'x') +
           "...' is no record, listing line or decimal number\n"
           "grfdump: 1 record written before it\n",
       1},
      // A line is one record: more bytes than six are no record, or where
      // one more stands alone, a value that is not that of the six.
      {"1  7A B0 48 57 D6 23 11\n",
       "grfdump: bad.txt:1: bytes 7A B0 48 57 D6 23 are 0.00999983333418, not '11'\n"
       "grfdump: 0 records written before it\n",
       0},
      {"1  7A B0 48 57 D6 23 7A B0 48 57 D6 23     0.00999983333418\n", "", 0},
      {"1,7A B0 48 57 D6 23,0.00999983333418,,\n", "", 0},
      {"1  7A B0 48 57 D6 2G\n", "", 0},
      {"1  7A B0 48 57 D6\t23\n", "", 0},
      {"1  81 00 00 00 00 00  1  zero with stray bytes\n", "", 0},
      // A value column that does not read back to the bytes beside it.
      {"1,81 00 00 00 00 00,1,\n1,7A B0 48 57 D6 23,garbage\n",
       "grfdump: bad.txt:2: bytes 7A B0 48 57 D6 23 are 0.00999983333418, not 'garbage'\n"
       "grfdump: 1 record written before it\n",
       1},
      // As long as the value of the bytes, unlike it in any place.
      {"     1  7A B0 48 57 D6 23      0.00999983333419\n",
       "grfdump: bad.txt:1: bytes 7A B0 48 57 D6 23 are 0.00999983333418, not "
       "'0.00999983333419'\n"
       "grfdump: 0 records written before it\n",
       0},
      {"1,7A B0 48 57 D6 23,0.00999984333418\n",
       "grfdump: bad.txt:1: bytes 7A B0 48 57 D6 23 are 0.00999983333418, not "
       "'0.00999984333418'\n"
       "grfdump: 0 records written before it\n",
       0},
      {"1,2D B1 37 A5 7F FA,-1.0117558576995e-25\n",
       "grfdump: bad.txt:1: bytes 2D B1 37 A5 7F FA are -1.0117558476995e-25, not "
       "'-1.0117558576995e-25'\n"
       "grfdump: 0 records written before it\n",
       0},
      {"1,81 00 00 00 00 00,2\n",
       "grfdump: bad.txt:1: bytes 81 00 00 00 00 00 are 1, not '2'\n"
       "grfdump: 0 records written before it\n",
       0},
      {"     1  7A B0 48 57 D6 23     0.5\n",
       "grfdump: bad.txt:1: bytes 7A B0 48 57 D6 23 are 0.00999983333418, not '0.5'\n"
       "grfdump: 0 records written before it\n",
       0},
      {"     1  00 12 34 56 78 9A     1  zero with stray bytes\n",
       "grfdump: bad.txt:1: bytes 00 12 34 56 78 9A are 0, not '1'\n"
       "grfdump: 0 records written before it\n",
       0},
  };
  for (const auto& c : cases) {
    support::writeFile(dir / "bad.txt", c.text);
    const Outcome o = grfdump(dir, {"-r", "bad.txt"});
    EXPECT_EQ(o.exitStatus, 2) << c.text;
    if (c.error.empty())  // the message of any other line that is no record
      EXPECT_NE(o.standardError.find("is no record"), std::string::npos) << c.text;
    else
      EXPECT_EQ(o.standardError, c.error) << c.text;
    EXPECT_EQ(o.standardOutput.size(), RecordSize * c.written) << c.text;
  }
  // A line that is no record ends the run: the files after it are not read,
  // so that no record is missing from the middle of the output.
  const Outcome stopped = grfdump(dir, {"-r", "bad.txt", "good.txt"});
  EXPECT_EQ(stopped.exitStatus, 2);
  EXPECT_EQ(stopped.standardOutput, "");
}

// ----------------------------------------------------------------------------
// Faults: reading, writing, memory
// ----------------------------------------------------------------------------

TEST(Faults, OutputCutShortOrInterruptedIsWrittenWhole) {
  const Sampled s;
  const Outcome plain = grfdump(s.dir, {"Graphic.GRF"});
  ASSERT_EQ(plain.exitStatus, 0);
  const Outcome cut =
      grfdump(s.dir, {"Graphic.GRF"},
              support::withWriteShim(
                  {{"SHIM_ON", "output"}, {"SHIM_SHORT", "7"}, {"SHIM_EINTR_EVERY", "1"}}));
  EXPECT_EQ(cut.exitStatus, 0) << cut.standardError;
  EXPECT_EQ(cut.standardOutput, plain.standardOutput);
}

TEST(Faults, ReadErrorsAreOneLineAndStatus2) {
  const Sampled s;
  support::writeFile(s.dir / "locked.GRF", sampleFile());
  ::chmod((s.dir / "locked.GRF").c_str(), 0);
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--check", "."}, "grfdump: .: Is a directory\n"},
      {{"."}, "grfdump: .: Is a directory\n"},
      {{"-r", "."}, "grfdump: .: Is a directory\n"},
      {{"--check", "/proc/self/mem"}, "grfdump: /proc/self/mem: Input/output error\n"},
      {{"--plot", "missing.GRF"}, "grfdump: missing.GRF: No such file or directory\n"},
      {{"missing.GRF", "Graphic.GRF"}, "grfdump: missing.GRF: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = grfdump(s.dir, c.args);
    EXPECT_EQ(o.exitStatus, 2) << c.args[0];
    EXPECT_EQ(o.signal, 0);
    EXPECT_EQ(o.standardError, c.error) << c.args[0];
  }
  // A message comes after the output before it, where both go to one place.
  EXPECT_EQ(shell(s.dir, "$G Graphic.GRF . 2>&1 | tail -n 2").standardOutput,
            "==> . <==\ngrfdump: .: Is a directory\n");

  // The good file after the missing one is still listed, its header first.
  EXPECT_EQ(grfdump(s.dir, {"missing.GRF", "Graphic.GRF"}).standardOutput.substr(0, 20),
            "==> Graphic.GRF <==\n");

  // Permission bits, as a user they apply to.
  const Outcome locked = support::run({.argv = {support::grfdumpPath(), "locked.GRF"},
                                       .directory = s.dir.path(),
                                       .unprivileged = true});
  EXPECT_EQ(locked.exitStatus, 2);
  EXPECT_EQ(locked.standardError, "grfdump: locked.GRF: Permission denied\n");
}

// Standard output full or closed, in every mode: a message and status 2.
TEST(Faults, EveryModeChecksItsWrites) {
  const Sampled s;
  support::writeFile(s.dir / "listing",
                     lines(grfdump(s.dir, {"Graphic.GRF"}).standardOutput)[0] + "\n");
  const std::vector<std::string> commands = {"$G Graphic.GRF",
                                             "$G --csv Graphic.GRF",
                                             "$G --check Graphic.GRF",
                                             "$G --plot Graphic.GRF",
                                             "$G --svg Graphic.GRF",
                                             "$G -r listing",
                                             "$G --help",
                                             "$G --version"};
  for (const auto& command : commands) {
    const Outcome full = shell(s.dir, command + " >/dev/full");
    EXPECT_EQ(full.exitStatus, 2) << command;
    EXPECT_EQ(full.standardError, "grfdump: write error: No space left on device\n") << command;
    const Outcome closed = shell(s.dir, command + " >&-");
    EXPECT_EQ(closed.exitStatus, 2) << command;
    EXPECT_EQ(closed.standardError, "grfdump: write error: Bad file descriptor\n") << command;
  }
  // Past the file-size limit: the same, not an end by SIGXFSZ.
  const Outcome limited = shell(s.dir, "$G Graphic.GRF > out", {{RLIMIT_FSIZE, 1000}});
  EXPECT_EQ(limited.exitStatus, 2);
  EXPECT_EQ(limited.standardError, "grfdump: write error: File too large\n");
}

// A reader that goes away ends the listing at once and quietly: by SIGPIPE,
// or with SIGPIPE ignored, by the broken pipe, with status 2 and no message.
TEST(Faults, AReaderThatGoesAwayEndsItQuietly) {
  const TempDir dir;
  const Outcome killed = shell(dir, "($G /dev/zero; echo \"status $?\" >&2) | head -1");
  EXPECT_EQ(killed.standardOutput, "     1  00 00 00 00 00 00                     0\n");
  EXPECT_EQ(killed.standardError, "status " + std::to_string(128 + SIGPIPE) + "\n");
  const Outcome ignored =
      shell(dir, "trap '' PIPE; ($G --csv /dev/zero; echo \"status $?\" >&2) | head -1");
  EXPECT_EQ(ignored.standardOutput, "record,bytes,value,note\n");
  EXPECT_EQ(ignored.standardError, "status 2\n");
}

// With SIGPIPE ignored, a pipe whose reader has gone before anything was
// written: every mode ends with status 2 and says nothing, not even what it
// found wrong with the file.
TEST(Faults, NothingIsSaidOnceTheReaderHasGone) {
  const Sampled s;
  std::string stray = sampleFile();
  stray[RecordSize * 99] = 0;
  support::writeFile(s.dir / "stray.GRF", stray);
  for (const std::string mode : {"--check", "--plot", "--svg", "--csv"}) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ::close(pipe[0]);
    FILE* err = std::tmpfile();
    const std::string path = (s.dir / "stray.GRF").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGPIPE, SIG_IGN);
      ::dup2(pipe[1], 1);
      ::dup2(::fileno(err), 2);
      ::execl(support::grfdumpPath().c_str(), "grfdump", mode.c_str(), path.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(pipe[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << mode << ' ' << status;
    EXPECT_EQ(std::ftell(err), 0) << mode;
    std::fclose(err);
  }
}

// Memory stays bounded whatever the input: under an address-space limit of
// 20 MB (which the sanitizers' shadow memory could never start in), endless
// and large inputs in every mode.
TEST(Faults, MemoryStaysBoundedWhateverTheInputSize) {
  const TempDir dir;
  {
    const int fd = ::open((dir / "large.GRF").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(fd, 120'000'000), 0);  // 20 million zero records, sparse
    ::close(fd);
  }
  constexpr rlim_t Limit = 20'000'000;
  struct Case {
    std::string command;
    std::string output;
  };
  const Case cases[] = {
      {"$P --check /dev/zero | tail -1",
       "/dev/zero: largest difference: -70368743829045 units in the last place at record 157, -1 "
       "in value at record 157\n"},
      {"$P /dev/zero | head -n 2000000 | tail -n 1",
       "2000000  00 00 00 00 00 00                     0\n"},
      {"$P --csv large.GRF | tail -n 1", "20000000,00 00 00 00 00 00,0,\n"},
      {"$P --plot large.GRF | sed -n 9p | cut -c1-4", " 0 *\n"},
      {"$P --svg large.GRF | grep -c '<text'", "12\n"},
      {"yes 0.01 | head -n 3000000 | $P -r | wc -c", "18000000\n"},
      {"head -c 30000000 /dev/zero | tr '\\0' 1 | $P -r 2>&1",
       "grfdump: standard input:1: line longer than 1048576 bytes\n"
       "grfdump: 0 records written before it\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = support::run({.argv = {"/bin/sh", "-c", c.command},
                                    .directory = dir.path(),
                                    .environment = {{"P", GRFDUMP_PLAIN}, {"LC_ALL", "C"}},
                                    .limits = {{RLIMIT_AS, Limit}}});
    EXPECT_EQ(o.standardOutput, c.output) << c.command << '\n' << o.standardError;
  }
}

// ----------------------------------------------------------------------------
// Names, plots and the command line
// ----------------------------------------------------------------------------

// A name that is not UTF-8 and holds controls and markup: the SVG stays
// valid XML, the terminal sees no raw control bytes.
TEST(Names, ShownSafelyInXmlAndOnTheTerminal) {
  const Sampled s;
  const std::string name = "bad\xff\x1b[31m<&\">.GRF";
  support::writeFile(s.dir / name, sampleFile().substr(0, 60));
  const std::string shown = "bad\\xFF\\x1B[31m<&\">.GRF";
  const Outcome svg = shell(
      s.dir,
      "$G --svg \"$(printf 'bad\\377\\033[31m<&\">.GRF')\" > out.svg && "
      "xmllint --noout out.svg && xmllint --xpath 'string(//*[local-name()=\"text\"][1])' out.svg");
  EXPECT_EQ(svg.exitStatus, 0) << svg.standardError;
  EXPECT_EQ(svg.standardOutput, shown + "\n");

  const Outcome missing = grfdump(s.dir, {"--check", "\x1b]0;x\x07\xc3 \u202e\u00e9"});
  EXPECT_EQ(missing.standardError,
            "grfdump: \\x1B]0;x\\x07\\xC3 \\xE2\\x80\\xAE\u00e9: No such file or directory\n");
  const Outcome listed = grfdump(s.dir, {name, name});
  EXPECT_EQ(listed.standardOutput.substr(0, shown.size() + 9), "==> " + shown + " <==\n");

  // A backslash, which would make one name look like another, and every
  // control of the text's direction, in headers and SVG titles.
  const std::string tricky = "a\\x1B\u061c\u200e\u202a\u2066\u2069.GRF";
  const std::string escaped =
      "a\\x5Cx1B\\xD8\\x9C\\xE2\\x80\\x8E\\xE2\\x80\\xAA\\xE2\\x81\\xA6\\xE2\\x81\\xA9.GRF";
  support::writeFile(s.dir / tricky, record(1));
  support::writeFile(s.dir / "a\x1b", record(1));
  EXPECT_EQ(lines(grfdump(s.dir, {tricky, "a\x1b"}).standardOutput),
            (std::vector<std::string>{
                "==> " + escaped + " <==", "     1  7A B0 48 57 D6 23      0.00999983333418", "",
                "==> a\\x1B <==", "     1  7A B0 48 57 D6 23      0.00999983333418"}));
  EXPECT_NE(grfdump(s.dir, {"--svg", tricky}).standardOutput.find(">" + escaped + "</text>"),
            std::string::npos);
}

TEST(Plots, WidthsFromAnyColumnsAndTicksForAnyRange) {
  const Sampled s;
  struct Case {
    const char* columns;
    std::size_t width;  // the longest a line may be
  };
  // Below the width its labels need, the plot goes without them, down to one column.
  const Case cases[] = {{"60", 60},
                        {"2147483647", 1000},
                        {"4294967296", 1000},  // a long, 0 as an int
                        {"99999999999999999999", 1000},
                        {"-5", 80},
                        {"abc", 80},
                        {"0", 80},
                        {"12", 12},
                        {"1", 1},
                        {"-99999999999999999999", 80},
                        // Characters after the digits make it no count.
                        {"60x", 80},
                        {"200 ", 80},
                        {"99999999999999999999x", 80}};
  for (const auto& c : cases) {
    const Outcome o =
        grfdump(s.dir, {"--plot", "Graphic.GRF"}, {{"LC_ALL", "C"}, {"COLUMNS", c.columns}});
    EXPECT_EQ(o.exitStatus, 0) << c.columns;
    const auto rows = lines(o.standardOutput);
    ASSERT_EQ(rows.size(), 16u) << c.columns;
    std::size_t longest = 0;
    for (const auto& r : rows) {
      longest = std::max(longest, r.size());
      for (const char ch : r)
        EXPECT_TRUE(ch == ' ' || ch == '*' || ch == '-' || ch == '0' || ch == '1') << r;
    }
    EXPECT_LE(longest, c.width) << c.columns;
    EXPECT_GT(longest, c.width * 3 / 4) << c.columns;
  }
  const Outcome braille = grfdump(s.dir, {"--plot", "Graphic.GRF"}, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_NE(braille.standardOutput.find("\xe2\xa3"), std::string::npos);  // braille dots

  // The value axis through the values, from a tick at or below the least to
  // one at or above the largest, round ticks labelled on their rows: values
  // far beyond -1 to 1; equal values, drawn in the middle.
  support::writeFile(s.dir / "ends.GRF", std::string("\xff\0\0\0\0\0\xff\0\0\0\0\x80", 12));
  support::writeFile(s.dir / "fives.GRF", std::string(3 * RecordSize, '\0'));
  ASSERT_EQ(shell(s.dir, "printf '5\\n5\\n5\\n' | $G -r > fives.GRF").exitStatus, 0);
  struct Drawn {
    const char* file;
    std::vector<std::string> rows;  // in asterisks, 20 columns
  };
  const Drawn drawn[] = {
      {"ends.GRF",
       {" 1e+38", "       *", "", "", "", "", "", "", "     0", "", "", "", "", "",
        "             *", "-1e+38"}},
      {"fives.GRF",
       {"8", "", "", "", "", "6", "", "", "  *     *     *", "", "4", "", "", "", "", "2"}},
  };
  for (const auto& d : drawn) {
    const Outcome o = grfdump(s.dir, {"--plot", d.file}, {{"LC_ALL", "C"}, {"COLUMNS", "20"}});
    EXPECT_EQ(o.exitStatus, 0) << d.file;
    EXPECT_EQ(lines(o.standardOutput), d.rows) << d.file;
    const Outcome dots = grfdump(s.dir, {"--plot", d.file}, {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(lines(dots.standardOutput)[0], d.rows[0]) << d.file;
  }
  // A single record is a dot in the SVG, as a line of one point shows nothing.
  support::writeFile(s.dir / "one.GRF", record(50));
  const Outcome one = grfdump(s.dir, {"--svg", "one.GRF"});
  EXPECT_NE(one.standardOutput.find("<circle"), std::string::npos);
  const Outcome fives = grfdump(s.dir, {"--svg", "fives.GRF"});
  std::vector<std::string> valueLabels;
  for (const auto& line : lines(fives.standardOutput))
    if (line.find("text-anchor=\"end\">") != std::string::npos &&
        line.find("x = ") == std::string::npos)
      valueLabels.push_back(line.substr(line.find('>') + 1, line.find("</") - line.find('>') - 1));
  EXPECT_EQ(valueLabels, (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8"}));

  // x labels: 0.02 apart for 10 records, 2 for the file, 20000 for 10 million.
  support::writeFile(s.dir / "ten.GRF", sampleFile().substr(0, 10 * RecordSize));
  {
    const int fd = ::open((s.dir / "many.GRF").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(fd, 60'000'000), 0);
    ::close(fd);
  }
  struct Ticks {
    const char* file;
    std::vector<std::string> labels;
  };
  const Ticks ticks[] = {
      {"ten.GRF", {"0.02", "0.04", "0.06", "0.08", "0.1"}},
      {"Graphic.GRF", {"2", "4", "6", "8", "10", "12"}},
      {"many.GRF", {"20000", "40000", "60000", "80000", "100000"}},
  };
  for (const auto& t : ticks) {
    const Outcome svg = grfdump(s.dir, {"--svg", t.file});
    EXPECT_EQ(svg.exitStatus, 0) << t.file;
    std::vector<std::string> labels;
    for (const auto& line : lines(svg.standardOutput)) {
      if (line.find("text-anchor=\"middle\">") == std::string::npos ||
          line.find("font-size") != std::string::npos)
        continue;
      const auto from = line.find('>') + 1;
      labels.push_back(line.substr(from, line.find('<', from) - from));
    }
    EXPECT_EQ(labels, t.labels) << t.file;
    const auto points = svg.standardOutput.substr(svg.standardOutput.find("points=\""));
    EXPECT_LE(std::count(points.begin(), points.end(), ','), 8192) << t.file;
  }
}

// Runs `args` with one end of a socket pair as standard input, `bytes` sent
// into the other end first; returns standard output.
std::string throughSocket(const std::vector<std::string>& args, const std::string& bytes) {
  int pair[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  EXPECT_EQ(::write(pair[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::shutdown(pair[0], SHUT_WR);
  const TempDir dir;
  const Outcome o = support::run({.argv = args, .directory = dir.path(), .standardInput = pair[1]});
  ::close(pair[0]);
  ::close(pair[1]);
  return o.standardOutput;
}

TEST(CommandLine, OptionsFilesAndStandardInput) {
  const Sampled s;
  support::writeFile(s.dir / "--check", record(1));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string output;  // the start of standard output
  };
  const Case cases[] = {
      {{"-h"}, 0, "Usage: grfdump"},
      {{"--help"}, 0, "Usage: grfdump"},
      {{"--version"}, 0, std::string("grfdump (sampler) ") + SAMPLER_VERSION + "\n"},
      {{"--", "--check"}, 0, "     1  7A B0 48 57 D6 23"},
      {{"--csv", "--", "--check"}, 0, "record,bytes,value,note\n1,7A B0"},
      {{"--check", "--check", "Graphic.GRF"}, 0, "Graphic.GRF: 1260 of 1260"},
      {{"--frobnicate", "Graphic.GRF"}, 2, ""},
      {{"--csv", "--check", "Graphic.GRF"}, 2, ""},
      {{"--svg", "Graphic.GRF", "Graphic.GRF"}, 2, ""},
      {{"--check", "Graphic.GRF", "--", "--check"},
       1,
       "Graphic.GRF: 1260 of 1260 records are the correctly rounded sine of their argument\n"
       "Graphic.GRF: largest difference: none\n--check: 1 of 1 record is"},
      {{"--", "--check", "--check"},
       0,
       "==> --check <==\n     1  7A B0 48 57 D6 23      0.00999983333418\n\n==> --check <==\n"},
  };
  for (const auto& c : cases) {
    const Outcome o = grfdump(s.dir, c.args);
    EXPECT_EQ(o.exitStatus, c.status) << c.args[0] << ' ' << c.args.back();
    EXPECT_EQ(o.standardOutput.substr(0, c.output.size()), c.output)
        << c.args[0] << ' ' << c.args.back();
    if (c.status == 2) {
      EXPECT_NE(o.standardError.find("Try 'grfdump --help'."), std::string::npos);
    }
  }

  // Standard input with no file, or as -, read from where it stands: a
  // pipe, a file that was read from already, a socket.
  const Outcome piped = grfdump(s.dir, {"--check"}, {}, sampleFile());
  EXPECT_EQ(piped.exitStatus, 0);
  EXPECT_EQ(
      lines(piped.standardOutput)[0],
      "standard input: 1260 of 1260 records are the correctly rounded sine of their argument");
  const Outcome after =
      shell(s.dir, "(dd bs=6 count=1 of=/dev/null 2>/dev/null; $G -) < Graphic.GRF");
  EXPECT_EQ(lines(after.standardOutput)[0], "     1  7B 2B 6D 3E D4 23      0.01999866669334");
  const std::string socket = throughSocket({support::grfdumpPath(), "--check", "-"}, sampleFile());
  EXPECT_EQ(
      socket,
      "standard input: 1260 of 1260 records are the correctly rounded sine of their argument\n"
      "standard input: largest difference: none\n");
  // Standard input closed is a read error, not an empty file.
  const Outcome closed = grfdump(s.dir, {}, {}, std::nullopt);
  EXPECT_EQ(closed.exitStatus, 2);
  EXPECT_EQ(closed.standardError, "grfdump: standard input: Bad file descriptor\n");
  // Nor does a file opened meanwhile take its place.
  const Outcome taken = shell(s.dir, "$G --check Graphic.GRF - <&-");
  EXPECT_EQ(taken.exitStatus, 2);
  EXPECT_EQ(taken.standardError, "grfdump: standard input: Bad file descriptor\n");
}

}  // namespace
