// A sample file read whole: its records, and what did not fit a record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "numeric/six_byte_real.hpp"

namespace grfdump {

struct SampleTable {
  std::vector<numeric::SixByteReal> records;  // record k at index k - 1
  std::size_t trailingBytes = 0;              // bytes after the last whole record
};

// Reads the file at `path`. Nothing, with `error` saying why, when it cannot
// be opened or read.
std::optional<SampleTable> readSampleTable(const std::string& path, std::string& error);

}  // namespace grfdump
