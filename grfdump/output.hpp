// Standard output through one buffer, every write and the last flush checked.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "host/stream.hpp"

namespace grfdump {

class Output {
 public:
  static constexpr std::size_t Capacity = std::size_t{1} << 16;

  explicit Output(int handle) noexcept : handle_(handle) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Room for `size` bytes (at most Capacity), to be filled and then handed
  // back with commit(end).
  char* room(std::size_t size) noexcept {
    if (Capacity - used_ < size) flush();
    return buffer_.data() + used_;
  }
  void commit(const char* end) noexcept { used_ = static_cast<std::size_t>(end - buffer_.data()); }

  void write(std::string_view text) noexcept;

  // Sends what the buffer holds. False once any write has failed; what is
  // written after a failure is dropped.
  bool flush() noexcept;

  bool failed() const noexcept { return error_ != 0; }
  host::StreamError error() const noexcept { return error_; }

 private:
  int handle_;
  std::array<char, Capacity> buffer_;
  std::size_t used_ = 0;         // bytes of buffer_ not yet sent
  host::StreamError error_ = 0;  // of the first write that failed
};

}  // namespace grfdump
