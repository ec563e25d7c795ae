// The program's handle numbers on Windows: 0, 1 and 2 stand for the standard
// handles, any other number is the system handle itself. Windows handles fit
// in 32 bits (only the low 32 bits of a handle are significant) and are
// multiples of 4, so no system handle is ever 0, 1 or 2.
#pragma once

#include <windows.h>

namespace host::windows {

// The system handle that program handle `handle` stands for.
HANDLE systemHandle(int handle) noexcept;

// The program handle of system handle `handle`; -1 for INVALID_HANDLE_VALUE.
int programHandle(HANDLE handle) noexcept;

}  // namespace host::windows
