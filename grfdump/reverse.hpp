// grfdump -r: lines of text back into six-byte records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grfdump/output.hpp"
#include "numeric/six_byte_real.hpp"

namespace grfdump {

// What one line stands for.
struct LineRecord {
  enum class Kind {
    Record,    // `record` holds it
    Nothing,   // an empty line, the CSV header or the "==> NAME <==" above a file
    TooLarge,  // a decimal beyond the largest value
    Unknown,   // none of these
    End,       // Ctrl-Z at its start: the end of the text, as DOS text files have it
  };
  Kind kind;
  numeric::SixByteReal record{};
};

// A listing line or CSV row of grfdump gives the record of its bytes column;
// a line holding just a decimal number gives the value nearest to it. Spaces
// and tabs around the text, and a carriage return at its end, do not count.
LineRecord recordOfLine(std::string_view line) noexcept;

// Turns the lines read from `handle` into records on `out`, up to the end of
// the text (a line that begins with Ctrl-Z, or the end of the input). Stops
// at the first line that is no record, or at a read error, with a message on
// standard error naming `name` and the line; `written` counts the records
// written so far, over every file.
enum class ReverseResult { Done, BadLine, ReadError };
ReverseResult reverse(int handle, const std::string& name, Output& out, std::uint64_t& written);

}  // namespace grfdump
