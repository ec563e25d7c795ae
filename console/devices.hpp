// The program's console devices, over the host: the terminal, and the
// standard streams when there is none.
#pragma once

#include "console/device.hpp"

namespace console {

// The controlling terminal in raw mode; host::openTerminal must have
// succeeded.
class TerminalDevice final : public Device {
 public:
  bool interactive() const override { return true; }
  void write(std::string_view bytes) override;
  Input read(std::uint8_t& byte, int timeoutMs) override;
  void discardInput() override;
  std::size_t typedAhead() override;
  DeviceSize size() override;
  void clear() override;
  bool plain() const override;
  void pasteMode(bool on) override;
  std::uint8_t eraseCharacter() override;
  bool breakPending() override;
  void clearBreak() override;
  void restore() override;
  void restoreAtEnd() override;
  bool outputStopped() override;
};

// No terminal: plain lines to standard error, lines from standard input.
class HeadlessDevice final : public Device {
 public:
  bool interactive() const override { return false; }
  void write(std::string_view bytes) override;
  Input read(std::uint8_t& byte, int timeoutMs) override;
  void discardInput() override {}
  DeviceSize size() override { return {0, 0}; }
  void clear() override {}
  std::uint8_t eraseCharacter() override { return 0x7F; }
  bool breakPending() override;
  void clearBreak() override;
  void restore() override {}
};

}  // namespace console
