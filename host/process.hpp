// The process itself: its standard streams, locale and end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The handles of standard input, output and error.
inline constexpr int StandardInput = 0;
inline constexpr int StandardOutput = 1;
inline constexpr int StandardError = 2;

// The program's arguments after its name, as UTF-8. POSIX: argv as it is,
// the shell having expanded wildcards. Windows: from the system's UTF-16
// command line, each word with * or ? in its last part replaced by the names
// that match it, in the order of a listing (see host/windows/wildcards.hpp);
// a word that matches nothing, and the help word, stay as they are.
std::vector<std::string> arguments(int argc, char** argv);

// Whether the backslash separates the parts of a file name here, as / does,
// and so can be part of no name: on Windows, not on POSIX.
bool backslashSeparatesNames() noexcept;

// The word with which a user of this system asks any program for its help,
// besides -h and --help: "/?" on Windows; empty on POSIX, where /? is a
// file name.
std::string_view helpWord() noexcept;

// Opens /dev/null on each of standard input, output and error that is
// closed, so that no file the program opens later takes its place.
void ensureStandardHandles() noexcept;

// Standard input, output or error that is closed gets /dev/null opened the
// other way round in its place: reads from standard input and writes to the
// other two then fail with EBADF, as on a closed handle, while no file that
// the program opens takes the handle's place.
void holdClosedStandardHandles() noexcept;

// Writes to standard output or standard error without checking the result:
// whatever happens, the caller goes on. Safe in a signal handler.
void writeStandardOutput(const char* data, std::size_t size) noexcept;
void writeStandardError(const char* data, std::size_t size) noexcept;

// Ends the process at once with `status`, without running exit handlers or
// flushing C streams. Safe in a signal handler.
[[noreturn]] void exitProcess(int status) noexcept;

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), as the C
// library names it: "UTF-8", "ANSI_X3.4-1968" for the plain C locale, ...
// A name that says UTF-8, and C or POSIX, are answered without loading the
// locale; so is a UTF-8 name of a locale that is not installed, which the C
// library would take as C. Another locale that is not installed gives the
// codeset its name says ("KOI8-R" for ru_RU.KOI8-R) when iconv knows it.
const char* localeCodeset() noexcept;

}  // namespace host
