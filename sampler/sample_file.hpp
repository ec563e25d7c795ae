// The sample file: a flat file of fixed-size records, no header, made
// through four operations that each leave an I/O result: 0, or one of the
// program's error numbers (runtime/file_errors.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/io_result.hpp"

namespace sampler {

// One file variable, owned by its user for the program's life.
struct FileVariable {
  enum class Mode { Closed, InOut };
  static constexpr std::size_t MaxName = 79;

  Mode mode = Mode::Closed;              // closed until create
  std::array<char, MaxName + 1> name{};  // NUL-terminated
  int handle = 0;                        // the host's handle while open
  std::uint16_t recordSize = 0;          // bytes per record, set by create
};

// Stores `name` (not empty), cut to 79 characters, and sets the mode to
// closed.
void bind(FileVariable& file, std::string_view name);

// Creates the named file, or truncates an existing one to zero length, for
// writing records of `recordSize` bytes. An open file is closed first. On
// failure the file stays closed and the result is the system's error.
host::IoResult create(FileVariable& file, std::uint16_t recordSize);

// Writes one record, `record` being recordSize bytes, with one system write.
// runtime::error::FileNotOpen unless open; a write that stores fewer bytes is 101, and the
// bytes stored stay in the file.
host::IoResult write(FileVariable& file, std::span<const std::uint8_t> record);

// Closes the file; a standard handle (input, output, error) stays open.
// FileNotOpen unless open. The mode is closed afterwards, whatever the result.
host::IoResult close(FileVariable& file);

}  // namespace sampler
