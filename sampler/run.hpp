// The program run: the sample file from start to end, then the completion
// line and the wait for Enter.
#pragma once

namespace sampler {

// The whole run; ends the process (status 0 after Enter), never returns.
[[noreturn]] void run();

}  // namespace sampler
