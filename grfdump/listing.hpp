// The listing and CSV lines of records, which -r reads back.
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

}  // namespace grfdump
