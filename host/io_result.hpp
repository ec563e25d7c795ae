// The I/O result that every file and console operation leaves.
#pragma once

#include <cstdint>

namespace host {

// 0 for success, otherwise the error number that the program reports and
// ends with.
using IoResult = std::uint16_t;

}  // namespace host
