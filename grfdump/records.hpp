// The records of a sample file, read as they come in chunks of bounded size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/stream.hpp"
#include "numeric/six_byte_real.hpp"

namespace grfdump {

inline constexpr std::size_t RecordSize = numeric::SixByteReal::StoredSize;

class RecordReader {
 public:
  static constexpr std::size_t ChunkRecords = 8192;

  explicit RecordReader(int handle) noexcept : handle_(handle) {}
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // The next whole records, at least one and at most ChunkRecords, as soon
  // as they have come; none at the end of the input or after a read error.
  std::span<const numeric::SixByteReal> next() noexcept;

  // After next() gave none: the bytes after the last whole record, and the
  // read error, if any.
  std::size_t trailingBytes() const noexcept { return pending_; }
  host::StreamError error() const noexcept { return error_; }

 private:
  int handle_;
  std::array<std::uint8_t, ChunkRecords * RecordSize> bytes_;
  std::size_t pending_ = 0;  // bytes at the start of bytes_ not yet handed out
  std::array<numeric::SixByteReal, ChunkRecords> records_;
  host::StreamError error_ = 0;
};

}  // namespace grfdump
