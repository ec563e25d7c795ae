#include "host/windows/wildcards.hpp"

#include <windows.h>

#include <algorithm>

#include "host/windows/utf16.hpp"

namespace host::windows {

namespace {

constexpr std::size_t None = std::wstring_view::npos;

// The UTF-16 units of the character at the front of `s` (not empty): two
// for a surrogate pair, else one.
std::size_t characterLength(std::wstring_view s) {
  const bool pair = s.size() >= 2 && utf16::isFirstHalf(static_cast<char16_t>(s[0])) &&
                    utf16::isSecondHalf(static_cast<char16_t>(s[1]));
  return pair ? 2 : 1;
}

// The file system's comparison: UTF-16 units as upper case, in the order of
// their numbers; -1, 0 or 1. Names are never empty, but the system refuses
// empty text: that compares by length.
int compareIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.empty() || b.empty()) return a.empty() ? (b.empty() ? 0 : -1) : 1;
  const int order = ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                           static_cast<int>(b.size()), TRUE);
  return order == CSTR_LESS_THAN ? -1 : order == CSTR_EQUAL ? 0 : 1;
}

// The pattern against the whole name, * and ? as they are. At a character
// that does not match, the last * takes one character more of the name and
// the rest of the pattern is tried again from there.
bool matchesWhole(std::wstring_view pattern, std::wstring_view name) {
  std::size_t p = 0, n = 0;
  std::size_t afterStar = None;  // where the pattern goes on after the last *
  std::size_t starTook = 0;      // where the name went on after it
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      afterStar = ++p;
      starTook = n;
      continue;
    }
    const std::size_t nameLength = characterLength(name.substr(n));
    if (p < pattern.size()) {
      const std::size_t patternLength = characterLength(pattern.substr(p));
      if (pattern[p] == L'?' ||
          compareIgnoringCase(pattern.substr(p, patternLength), name.substr(n, nameLength)) == 0) {
        p += patternLength;
        n += nameLength;
        continue;
      }
    }
    if (afterStar == None) return false;
    starTook += characterLength(name.substr(starTook));
    n = starTook;
    p = afterStar;
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matchesWildcard(std::wstring_view pattern, std::wstring_view name) noexcept {
  if (matchesWhole(pattern, name)) return true;
  return pattern.ends_with(L".*") && matchesWhole(pattern.substr(0, pattern.size() - 2), name);
}

bool listedBefore(std::wstring_view a, std::wstring_view b) {
  const int order = compareIgnoringCase(a, b);
  if (order != 0) return order < 0;
  return toUtf8(a) < toUtf8(b);
}

std::vector<std::string> wildcardMatches(std::wstring_view pattern,
                                         const std::vector<std::wstring>& listing) {
  std::vector<std::wstring_view> matched;
  for (const std::wstring& name : listing) {
    if (name != L"." && name != L".." && matchesWildcard(pattern, name)) matched.push_back(name);
  }
  // Some file systems (FAT, network drives) list names in the order they
  // were made: the order is the program's own.
  std::sort(matched.begin(), matched.end(), listedBefore);
  std::vector<std::string> names;
  names.reserve(matched.size());
  for (const std::wstring_view name : matched) names.push_back(toUtf8(name));
  return names;
}

}  // namespace host::windows
