#include "host/process.hpp"

#include <windows.h>

#include <cstdint>

#include "host/stream.hpp"

namespace host {

namespace {

void writeUnchecked(int handle, const char* data, std::size_t size) {
  [[maybe_unused]] const StreamError ignored =
      writeAll(handle, {reinterpret_cast<const std::uint8_t*>(data), size});
}

}  // namespace

void ensureStandardHandles() noexcept {
  // Nothing to do: a file this program opens never takes the place of a
  // missing standard handle, and writes to a missing one simply fail.
}

void writeStandardOutput(const char* data, std::size_t size) noexcept {
  writeUnchecked(StandardOutput, data, size);
}

void writeStandardError(const char* data, std::size_t size) noexcept {
  writeUnchecked(StandardError, data, size);
}

void exitProcess(int status) noexcept { ::ExitProcess(static_cast<UINT>(status)); }

const char* localeCodeset() noexcept {
  // The console speaks UTF-16, and the console device converts from UTF-8;
  // text without a console (standard error, a pipe, a file) is UTF-8 too.
  return "UTF-8";
}

}  // namespace host
