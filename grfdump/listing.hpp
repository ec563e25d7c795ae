// The listing and CSV lines of records, and the reader of them (and of
// decimals) that -r takes a record from each line with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numeric/decimal.hpp"
#include "numeric/six_byte_real.hpp"

namespace grfdump {

// The longest line either writes, with room to spare for writing it.
inline constexpr std::size_t MaxLineLength = 96;

// The value column of a listing line: wide enough for every value.
inline constexpr std::size_t ValueWidth = numeric::MaxShortestLength;

// The note after the value of a zero with stray bytes.
inline constexpr std::string_view StrayNote = "zero with stray bytes";

// "     1  7A B0 48 57 D6 23      0.00999983333418\n": record number, stored
// bytes, the shortest decimal that reads back to the record (right-aligned in
// ValueWidth), and StrayNote for a zero with stray bytes. Returns the end.
char* writeListingLine(char* out, std::uint64_t number, const numeric::SixByteReal& a) noexcept;

// "1,7A B0 48 57 D6 23,0.00999983333418,\n" under CsvHeader.
inline constexpr std::string_view CsvHeader = "record,bytes,value,note\n";
char* writeCsvLine(char* out, std::uint64_t number, const numeric::SixByteReal& a) noexcept;

// What one line of text stands for.
struct LineRecord {
  enum class Kind {
    Record,    // `record` holds it
    Nothing,   // an empty line, the CSV header or the "==> NAME <==" above a file
    TooLarge,  // a decimal beyond the largest value
    Mismatch,  // bytes and a `value` that does not read back to them
    Unknown,   // none of these
    End,       // Ctrl-Z at its start: the end of the text, as DOS text files have it
  };
  Kind kind;
  numeric::SixByteReal record{};
  std::string_view value{};  // Mismatch: the value column, within the line
};

// What `line` (without its newline) stands for: a listing line or CSV row
// (number, bytes and, if there, the value, which must read back to the
// bytes, and the note of a zero with stray bytes), a line holding just a
// decimal, or nothing. Blanks around it count for nothing, nor does the CR
// of a CR LF line end among the blanks after it.
LineRecord recordOfLine(std::string_view line);

// `line` without the blanks around it and the CR of its line end.
std::string_view trimmed(std::string_view line);

}  // namespace grfdump
