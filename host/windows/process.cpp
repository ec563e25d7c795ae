#include "host/process.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "host/stream.hpp"
#include "host/windows/names.hpp"
#include "host/windows/utf16.hpp"
#include "host/windows/wildcards.hpp"

namespace host {

namespace {

// The names that wildcard word `word` matches, with the word's directory
// part before them, in the order of a listing; none when nothing matches.
// The shell leaves wildcards to the program here. The program matches and
// sorts them itself, so that ? is one character whatever its size in UTF-16
// and the order is the same on every file system.
std::vector<std::string> matching(std::wstring_view word) {
  if (windows::toUtf8(word) == helpWord()) return {};  // a switch, not names in the top directory
  const std::size_t cut = word.find_last_of(L"\\/:");
  const std::wstring_view directory = word.substr(0, cut == word.npos ? 0 : cut + 1);
  const std::wstring_view pattern = word.substr(directory.size());
  if (pattern.find_first_of(L"*?") == pattern.npos) return {};

  std::vector<std::wstring> listing;
  const std::string prefix = windows::toUtf8(directory);
  WIN32_FIND_DATAW found;
  const HANDLE search =
      ::FindFirstFileExW(windows::systemName(prefix + "*").c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    listing.emplace_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::vector<std::string> names = windows::wildcardMatches(pattern, listing);
  for (std::string& name : names) name.insert(0, prefix);
  return names;
}

void writeUnchecked(int handle, const char* data, std::size_t size) {
  [[maybe_unused]] const StreamError ignored =
      writeAll(handle, {reinterpret_cast<const std::uint8_t*>(data), size});
}

}  // namespace

std::vector<std::string> arguments(int, char**) {
  // main's argv is in the ANSI code page, which cannot say every name and
  // maps some onto others (café onto cafe): the command line as the system
  // keeps it instead.
  int count = 0;
  wchar_t** const words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> result;
  if (words == nullptr) return result;
  for (int i = 1; i < count; ++i) {
    std::vector<std::string> names = matching(words[i]);
    if (names.empty()) {
      result.push_back(windows::toUtf8(words[i]));
    } else {
      result.insert(result.end(), names.begin(), names.end());
    }
  }
  ::LocalFree(words);
  return result;
}

bool backslashSeparatesNames() noexcept { return true; }

std::string_view helpWord() noexcept { return "/?"; }

void ensureStandardHandles() noexcept {
  // Nothing to do: a file this program opens never takes the place of a
  // missing standard handle, and writes to a missing one simply fail.
}

void holdClosedStandardHandles() noexcept {}

void writeStandardOutput(const char* data, std::size_t size) noexcept {
  writeUnchecked(StandardOutput, data, size);
}

void writeStandardError(const char* data, std::size_t size) noexcept {
  writeUnchecked(StandardError, data, size);
}

void exitProcess(int status) noexcept { ::ExitProcess(static_cast<UINT>(status)); }

const char* localeCodeset() noexcept {
  // The console speaks UTF-16, and the console device converts from UTF-8;
  // text without a console (standard error, a pipe, a file) is UTF-8 too.
  return "UTF-8";
}

}  // namespace host
