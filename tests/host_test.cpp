/*
 * Checks the host layer where it meets the system: which error number a failed file call yields,
 * and which character set the locale variables select. The error mapping is tested first as a
 * plain table of errno values, then through real calls on a closed descriptor. The locale cases
 * share the process environment, so each one sets or clears all three variables before it asks.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/file.hpp"
#include "host/process.hpp"

namespace {

using host::FileCall;

TEST(FileErrors, HostFailuresMapOntoTheSystemNumbers) {
  struct Case {
    int hostError;
    FileCall call;
    host::IoResult expected;
  };
  // The call matters as well as the errno: EIO gives 160 for a write but 162 for a create or a
  // close.
  const Case cases[] = {
      {ENOENT, FileCall::Create, 3},       {ENOTDIR, FileCall::Create, 3},
      {ENAMETOOLONG, FileCall::Create, 3}, {ELOOP, FileCall::Create, 3},
      {EMFILE, FileCall::Create, 4},       {ENFILE, FileCall::Create, 4},
      {EACCES, FileCall::Create, 5},       {EPERM, FileCall::Create, 5},
      {EISDIR, FileCall::Create, 5},       {ETXTBSY, FileCall::Create, 5},
      {EBADF, FileCall::Write, 6},         {EBADF, FileCall::Close, 6},
      {ENOSPC, FileCall::Write, 101},      {EDQUOT, FileCall::Write, 101},
      {EFBIG, FileCall::Write, 101},       {EROFS, FileCall::Create, 150},
      {ENXIO, FileCall::Create, 152},      {ENODEV, FileCall::Create, 152},
      {ENOMEDIUM, FileCall::Write, 152},   {EIO, FileCall::Write, 160},
      {EIO, FileCall::Create, 162},        {EIO, FileCall::Close, 162},
      {EPROTO, FileCall::Write, 162},      {0, FileCall::Write, 162},  // unknown: never success
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::systemError(c.hostError, c.call), c.expected) << std::strerror(c.hostError);
}

TEST(FileCalls, CloseOfAHandleClosedBehindItsBackIsAnInvalidHandle) {
  // A writable array, because mkstemp replaces the X's in place.
  char name[] = "/tmp/host-test-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::unlink(name);
  // Nothing opens a file between here and the calls below, so the number is not reused and both
  // meet EBADF.
  ASSERT_EQ(::close(fd), 0);
  EXPECT_EQ(host::closeFile(fd), host::error::InvalidHandle);
  const std::uint8_t record[6] = {};
  EXPECT_EQ(host::writeFile(fd, record), host::error::InvalidHandle);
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
      {nullptr, nullptr, "xx_YY.KOI8-R",
       "ANSI_X3.4-1968"},  // not installed: the C library falls back to C
  };
  for (const auto& c : cases) {
    for (const auto& [name, value] :
         {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_CTYPE", c.lcCtype},
          std::pair{"LANG", c.lang}}) {
      // A null must unset the variable, or the previous row leaks in: LC_CTYPE=POSIX from the
      // third row would override LANG=C.UTF-8 in the fourth.
      if (value != nullptr) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
    // In the message "-" stands for unset, which keeps it apart from an empty value.
    EXPECT_STREQ(host::localeCodeset(), c.codeset)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
