#include "grfdump/records.hpp"

#include <cstring>

namespace grfdump {

std::span<const numeric::SixByteReal> RecordReader::next() noexcept {
  while (pending_ < RecordSize) {
    const host::ReadSome r = host::readSome(handle_, std::span(bytes_).subspan(pending_));
    if (r.error != 0) error_ = r.error;
    if (r.size == 0) return {};
    pending_ += r.size;
  }
  const std::size_t count = pending_ / RecordSize;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* b = &bytes_[RecordSize * i];
    std::uint64_t stored = 0;
    for (std::size_t j = RecordSize; j-- > 0;) stored = stored << 8 | b[j];
    records_[i] = numeric::SixByteReal::fromStored(stored);
  }
  const std::size_t used = count * RecordSize;
  std::memmove(bytes_.data(), bytes_.data() + used, pending_ - used);
  pending_ -= used;
  return std::span(records_).first(count);
}

}  // namespace grfdump
