// Wildcards of the command line, which the Windows shell leaves to the
// program: which names a word matches, and in which order they come.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::windows {

// Whether `name` matches `pattern`: * stands for any run of characters, ?
// for exactly one (a character outside the Basic Multilingual Plane, two
// UTF-16 units, is one; so is a lone surrogate), every other character for
// itself, case ignored as the file system ignores it. A pattern that ends in
// ".*" also matches names without that dot, as "*.*" matches every name.
bool matchesWildcard(std::wstring_view pattern, std::wstring_view name) noexcept;

// Whether name `a` comes before name `b` in a listing as Windows users see
// it: in the order of an NTFS directory, which `dir` keeps (the UTF-16 units
// compared with case ignored, as upper case), and names equal in that order
// byte-wise in UTF-8.
bool listedBefore(std::wstring_view a, std::wstring_view b);

// The names of `listing` (a directory's names in any order, as the file
// system gives them) that `pattern` matches, as UTF-8, in listedBefore
// order. "." and ".." are never among them.
std::vector<std::string> wildcardMatches(std::wstring_view pattern,
                                         const std::vector<std::wstring>& listing);

}  // namespace host::windows
