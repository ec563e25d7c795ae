#include "grfdump/output.hpp"

#include <cstdint>
#include <cstring>
#include <span>

namespace grfdump {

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
  if (used_ != 0 && error_ == 0)
    error_ = host::writeAll(
        handle_, std::span(reinterpret_cast<const std::uint8_t*>(buffer_.data()), used_));
  used_ = 0;
  return error_ == 0;
}

}  // namespace grfdump
