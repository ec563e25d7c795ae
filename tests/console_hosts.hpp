// The console's behaviours that every host's program has, one suite run on
// each host: the POSIX program on a pseudo-terminal (in terminal_test, label
// terminal) and the Windows program under wine, with the same pseudo-terminal
// as its console (in windows_test, label windows). A host says how its program
// is started and driven where the two differ; the tests say what must happen.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/support/editor_keys.hpp"
#include "tests/support/program.hpp"
#include "tests/support/terminal.hpp"

namespace console_hosts {

using Options = support::TerminalSession::Options;

class Host;

// A host's program on the terminal, in a directory of its own.
struct Session {
  support::TempDir dir;
  support::TerminalSession terminal;
  Session(const Host& host, Options o);
};

// A cell's colour as the terminal shows it: a palette index, or nullopt for
// the terminal's default.
using Colour = std::optional<int>;

class Host {
 public:
  virtual ~Host() = default;
  // In the tests' names.
  virtual std::string name() const = 0;
  // Why its program cannot be run here; nullopt when it can.
  virtual std::optional<std::string> unavailable() const = 0;
  // `o` with what starts this host's program.
  virtual Options start(Options o) const = 0;
  // Whether the keys of case `c` reach this host's program as typed.
  virtual bool takes(const support::EditorKeys& c) const = 0;

  // What the terminal shows before the program starts, for it to clear.
  virtual std::string oldScreen() const = 0;
  // `o` with the screen in colours before the program starts, and the
  // colours the program must then write its text and blanks in.
  virtual Options coloured(Options o) const = 0;
  virtual Colour foreground() const = 0;
  virtual Colour background() const = 0;

  // The break key, pressed once file `name` is in the program's directory:
  // `o` with what the host needs for it (the console recorded too, for
  // expectConsolePutBack), then breakOnceMade while the program runs; false
  // when the file never came.
  virtual Options breakable(Options o, const std::string& name) const = 0;
  [[nodiscard]] virtual bool breakOnceMade(Session& s, const std::string& name) const = 0;
  // After the end: the console as it was before the program.
  virtual void expectConsolePutBack(Session& s) const = 0;
  // `o` with the sample file written slowly where the host can, so that a
  // break comes while it is written.
  virtual Options slowWrites(Options o) const = 0;
};

const Host& posixHost();
const Host& windowsHost();

// The console modes before and after the Windows program, as
// console_helper.exe wrote them into file "modes" of `dir`: the same.
void expectModesPutBack(const support::TempDir& dir, const char* name);

class ConsoleHosts : public testing::TestWithParam<const Host*> {
 protected:
  void SetUp() override {
    if (const auto why = host().unavailable()) GTEST_SKIP() << *why;
  }
  const Host& host() const { return *GetParam(); }
};

// The host by its name: as the last part of each test's name, which tells
// the two hosts' tests apart in ctest, and in a failure's report.
inline std::string hostName(const testing::TestParamInfo<const Host*>& info) {
  return info.param->name();
}
inline void PrintTo(const Host* host, std::ostream* out) { *out << host->name(); }

}  // namespace console_hosts
