/*
 * Checks the host layer against the real system: file calls hand back the errno value of a
 * failure, and the codeset follows the process's environment. The second test changes that
 * environment for the whole process and does not restore it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/file.hpp"
#include "host/process.hpp"

namespace {

TEST(FileCalls, CloseOfAHandleClosedBehindItsBackIsAnInvalidHandle) {
  char name[] = "/tmp/host-test-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::unlink(name);
  // Nothing may open a file between this close and the calls below: it could be given the same
  // number, and EBADF would not come.
  ASSERT_EQ(::close(fd), 0);
  EXPECT_EQ(host::closeFile(fd), EBADF);
  const std::uint8_t record[6] = {};
  EXPECT_EQ(host::writeFile(fd, record), EBADF);
}

TEST(Locale, CodesetFollowsTheLocaleVariables) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* codeset;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},  // nothing set: the C locale
      {"C", nullptr, "C.UTF-8", "ANSI_X3.4-1968"},    // LC_ALL comes first
      {"", "POSIX", "C.UTF-8", "ANSI_X3.4-1968"},     // an empty one counts as unset
      {nullptr, nullptr, "C.UTF-8", "UTF-8"},
      {nullptr, "ru_RU.utf8", nullptr, "UTF-8"},
      {"de_DE.UTF-8@euro", nullptr, nullptr, "UTF-8"},
      // Not installed: the codeset of the name when iconv knows it, else C's.
      {nullptr, nullptr, "xx_YY.KOI8-R", "KOI8-R"},
      {"ru_RU.koi8r@x", nullptr, nullptr, "koi8r"},
      {"xx_YY.NO-SUCH-SET", nullptr, nullptr, "ANSI_X3.4-1968"},
      {"xx_YY", nullptr, nullptr, "ANSI_X3.4-1968"},
  };
  for (const auto& c : cases) {
    // Sets or unsets all three for each row; otherwise the "POSIX" of the third row would still
    // hide LANG in the fourth.
    for (const auto& [name, value] :
         {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_CTYPE", c.lcCtype},
          std::pair{"LANG", c.lang}}) {
      if (value != nullptr) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
    // An answer cached from the first row would fail at the fourth, the first to expect UTF-8.
    EXPECT_STREQ(host::localeCodeset(), c.codeset)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
