#include "host/process.hpp"

#include <windows.h>

#include <initializer_list>

namespace host {

namespace {

void writeTo(DWORD which, const char* data, std::size_t size) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(which), data, static_cast<DWORD>(size), &written, nullptr);
}

}  // namespace

void ensureStandardHandles() noexcept {
  // A process started without one of them has none there (or an invalid
  // one); the null device stands in, so that writes to it simply vanish.
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE h = ::GetStdHandle(which);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
    const HANDLE null =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null != INVALID_HANDLE_VALUE) ::SetStdHandle(which, null);
  }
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
