// For the hosts' signals.cpp: what installing the program's handlers and
// putting the old ones back are alike on every host.
#pragma once

#include "host/signals.hpp"

namespace host {

struct InstalledHandlers {
  bool installed = false;                // the program's handlers are in place
  FaultHandler onDivideFault = nullptr;  // called for a divide fault

  // Takes `handler` for the divide fault and says the program's handlers go
  // in now; false, taking nothing, once they are in place.
  bool install(FaultHandler handler) noexcept {
    if (installed) return false;
    installed = true;
    onDivideFault = handler;
    return true;
  }

  // Says the old handlers go back now; false when the program's are not in
  // place.
  bool restore() noexcept {
    if (!installed) return false;
    installed = false;
    return true;
  }
};

}  // namespace host
