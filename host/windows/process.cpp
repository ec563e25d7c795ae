#include "host/process.hpp"

#include <windows.h>

namespace host {

namespace {

void writeTo(DWORD which, const char* data, std::size_t size) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(which), data, static_cast<DWORD>(size), &written, nullptr);
}

}  // namespace

void ensureStandardHandles() noexcept {
  // Nothing to do: a file this program opens never takes the place of a
  // missing standard handle, and writes to a missing one simply fail.
}

void writeStandardOutput(const char* data, std::size_t size) noexcept {
  writeTo(STD_OUTPUT_HANDLE, data, size);
}

void writeStandardError(const char* data, std::size_t size) noexcept {
  writeTo(STD_ERROR_HANDLE, data, size);
}

void exitProcess(int status) noexcept { ::ExitProcess(static_cast<UINT>(status)); }

const char* localeCodeset() noexcept {
  // The console speaks UTF-16, and the console device converts from UTF-8;
  // text without a console (standard error, a pipe, a file) is UTF-8 too.
  return "UTF-8";
}

}  // namespace host
