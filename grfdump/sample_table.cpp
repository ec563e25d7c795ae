/*
 * Loads the whole file into memory, then cuts it into six-byte records decoded one by one, keeping
 * only a count of the bytes left at the end.
 */
#include "grfdump/sample_table.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace grfdump {

std::optional<SampleTable> readSampleTable(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  constexpr std::size_t RecordSize = 6;
  SampleTable table;
  // A 20-byte file gives three records and 2 trailing bytes; an empty one succeeds with no records
  // and 0.
  table.trailingBytes = bytes.size() % RecordSize;
  for (std::size_t at = 0; at + RecordSize <= bytes.size(); at += RecordSize) {
    numeric::SixByteReal::Bytes record;
    for (std::size_t i = 0; i < RecordSize; ++i)
      record[i] = static_cast<std::uint8_t>(bytes[at + i]);
    table.records.push_back(numeric::fromBytes(record));
  }
  return table;
}

}  // namespace grfdump
