// For the console device of the Windows host: the event that the break sets.
#pragma once

#include <windows.h>

namespace host::windows {

// A manual-reset event, set when a break arrives and reset by
// clearInterrupt; null before installSignalHandlers.
HANDLE breakEvent() noexcept;

}  // namespace host::windows
