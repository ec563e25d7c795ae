#include "host/windows/handles.hpp"

#include <cstdint>

#include "host/process.hpp"

namespace host::windows {

HANDLE systemHandle(int handle) noexcept {
  switch (handle) {
    case StandardInput: return ::GetStdHandle(STD_INPUT_HANDLE);
    case StandardOutput: return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case StandardError: return ::GetStdHandle(STD_ERROR_HANDLE);
    default: return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
  }
}

int programHandle(HANDLE handle) noexcept {
  // Sign-extended back by systemHandle, as Windows itself does between 32-
  // and 64-bit processes.
  return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

}  // namespace host::windows
