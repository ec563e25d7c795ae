// Text that grfdump puts in front of people: counts of things, and file
// names (and lines of input) made safe for a terminal and for XML.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace grfdump {

// "1 record", "2 records": `n` and the noun, plural unless n is 1.
std::string count(std::uint64_t n, std::string_view noun);

// A file name as it may be shown on a terminal, one that cannot pass for
// another: characters of valid UTF-8 as they are, except the backslash and
// controls, bidirectional controls and other invisible characters that change
// how the text around them is shown; each byte of those, and every byte that
// is not valid UTF-8, as \xNN.
std::string printableName(std::string_view name);

// A path given on the command line as messages, headers and titles show it:
// as printableName, but where the backslash separates the parts of a path
// (Windows) it is shown as itself.
std::string printablePath(std::string_view path);

// Text with &, <, >, " and ' escaped for XML.
std::string xmlEscaped(std::string_view text);

}  // namespace grfdump
