// The programs built for other architectures, run under qemu-user: the same
// file, the same listing and the same arithmetic as on this machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "architectures.hpp"
#include "tests/support/program.hpp"

namespace cross {

// The architecture's name in the tests' names and messages.
void PrintTo(const Architecture& a, std::ostream* out) { *out << a.name; }

}  // namespace cross

namespace {

using cross::Architecture;
using support::Outcome;
using support::TempDir;

// Runs `program` of the architecture's build with `arguments` in `dir`.
Outcome runBuilt(const Architecture& a, const std::string& program,
                 const std::vector<std::string>& arguments, const TempDir& dir,
                 std::optional<std::string> input = "") {
  std::vector<std::string> argv;
  if (*a.runner != '\0') argv.push_back(a.runner);
  argv.push_back(std::string(a.bin) + "/" + program);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return support::run({.argv = argv, .directory = dir.path(), .input = input});
}

class Cross : public ::testing::TestWithParam<Architecture> {
 protected:
  void SetUp() override {
    // A missing cross compiler or qemu fails the tests: make test installs them.
    ASSERT_STREQ(GetParam().missing, "") << GetParam().name << " was not built";
  }
};

TEST_P(Cross, WritesTheSampleFile) {
  const TempDir dir;
  const Outcome o = runBuilt(GetParam(), "sampler", {}, dir, "\n");
  EXPECT_EQ(o.exitStatus, 0) << o.standardError;
  EXPECT_EQ(o.standardError, "Файл Graphic.GRF заполнен!\n");
  EXPECT_TRUE(support::readFile(dir / "Graphic.GRF") == support::expectedSampleFile());
}

// The listing as this machine's grfdump writes it, and `-r` of it the file again.
TEST_P(Cross, ListsTheFileAndReadsTheListingBack) {
  const TempDir dir;
  const std::string file = support::expectedSampleFile();
  support::writeFile(dir / "Graphic.GRF", file);
  const Outcome here =
      support::run({.argv = {support::grfdumpPath(), "Graphic.GRF"}, .directory = dir.path()});
  ASSERT_EQ(here.exitStatus, 0) << here.standardError;

  const Outcome listing = runBuilt(GetParam(), "grfdump", {"Graphic.GRF"}, dir);
  EXPECT_EQ(listing.exitStatus, 0) << listing.standardError;
  EXPECT_EQ(listing.standardOutput, here.standardOutput);

  support::writeFile(dir / "listing.txt", listing.standardOutput);
  const Outcome back = runBuilt(GetParam(), "grfdump", {"-r", "listing.txt"}, dir);
  EXPECT_EQ(back.exitStatus, 0) << back.standardError;
  EXPECT_TRUE(back.standardOutput == file)
      << "grfdump -r gave " << back.standardOutput.size() << " bytes";
}

// A million sines, divisions and shortest decimals each, and long decimal
// texts read, digested: the digests of this machine's build of the same
// program.
TEST_P(Cross, ComputesTheSameDigests) {
  const TempDir dir;
  const std::pair<const char*, const char*> kinds[] = {
      {"sine", "1000000"}, {"divide", "1000000"}, {"decimal", "1000000"}, {"read", "200000"}};
  for (const auto& [kind, count] : kinds) {
    const Outcome here =
        support::run({.argv = {NUMERIC_DIGEST, kind, count}, .directory = dir.path()});
    ASSERT_EQ(here.exitStatus, 0) << here.standardError;
    const Outcome there = runBuilt(GetParam(), "numeric_digest", {kind, count}, dir);
    EXPECT_EQ(there.exitStatus, 0) << there.standardError;
    EXPECT_EQ(there.standardOutput, here.standardOutput) << kind;
    std::printf("%s: %s", GetParam().name, there.standardOutput.c_str());
  }
}

std::string nameOf(const ::testing::TestParamInfo<Architecture>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Architectures, Cross, ::testing::ValuesIn(cross::Architectures), nameOf);

}  // namespace
