#include "grfdump/output.hpp"

#include <cstring>
#include <span>
#include <string>

namespace grfdump {

namespace {

std::span<const std::uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void Output::write(std::string_view text) noexcept {
  while (!text.empty()) {
    const std::size_t part = text.size() < Capacity ? text.size() : Capacity;
    char* at = room(part);
    std::memcpy(at, text.data(), part);
    commit(at + part);
    text.remove_prefix(part);
  }
}

bool Output::flush() noexcept {
  if (used_ != 0 && error_ == 0) {
    error_ = host::writeAll(handle_, asBytes({buffer_.data(), used_}));
    if (error_ == 0) sent_ += used_;
  }
  used_ = 0;
  return error_ == 0;
}

void Messages::say(std::string_view text) {
  out_.flush();
  // One write for the whole line, so that it does not mix with the lines
  // of other programs writing to the same terminal.
  std::string line = "grfdump: ";
  line.append(text) += '\n';
  host::writeAll(handle_, asBytes(line));
}

}  // namespace grfdump
