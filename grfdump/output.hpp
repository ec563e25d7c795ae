// Standard output through one buffer, every write and the last flush checked,
// and the messages on standard error, each after the output before it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

  // The bytes that went out in flushes that succeeded. Of a flush that
  // failed, the device may have taken a part; it is not counted.
  std::uint64_t sent() const noexcept { return sent_; }

 private:
  int handle_;
  std::array<char, Capacity> buffer_;
  std::size_t used_ = 0;         // bytes of buffer_ not yet sent
  std::uint64_t sent_ = 0;       // bytes that flushes sent
  host::StreamError error_ = 0;  // of the first write that failed
};

// Says what went wrong on standard error: "grfdump: " and the text, a line
// each. The output before it is sent first, so that on a terminal the two
// come in the order they were made. A message that cannot be written is lost:
// there is nowhere left to say so.
class Messages {
 public:
  Messages(Output& out, int handle) noexcept : out_(out), handle_(handle) {}

  void say(std::string_view text);

 private:
  Output& out_;
  int handle_;
};

}  // namespace grfdump
