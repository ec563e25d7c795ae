// A console device for in-process tests: its reads follow a script, its
// writes are kept, and a test can raise the break at any point.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/device.hpp"

namespace support {

class ScriptedDevice final : public console::Device {
 public:
  struct Read {
    console::Input input;
    std::uint8_t byte = 0;
  };

  bool isInteractive = true;
  console::DeviceSize screen{80, 25};
  std::deque<Read> script;           // what the reads give, in order; End once it runs out
  std::vector<std::string> writes;   // every write, one string each
  std::function<void()> afterWrite;  // called after each write
  bool pendingBreak = false;         // a script's Interrupt sets it too
  int discards = 0, clears = 0, restores = 0;

  // The script of typing `text`, one byte after another.
  static std::deque<Read> typing(const std::string& text) {
    std::deque<Read> r;
    for (const char c : text) r.push_back({console::Input::Byte, static_cast<std::uint8_t>(c)});
    return r;
  }

  // Everything written, run together.
  std::string shown() const {
    std::string s;
    for (const auto& w : writes) s += w;
    return s;
  }

  bool interactive() const override { return isInteractive; }
  void write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    if (afterWrite) afterWrite();
  }
  console::Input read(std::uint8_t& byte, int) override {
    if (pendingBreak) return console::Input::Interrupt;
    if (script.empty()) return console::Input::End;
    const Read next = script.front();
    script.pop_front();
    if (next.input == console::Input::Interrupt) pendingBreak = true;
    byte = next.byte;
    return next.input;
  }
  void discardInput() override { ++discards; }
  console::DeviceSize size() override { return screen; }
  void clear() override { ++clears; }
  std::uint8_t eraseCharacter() override { return 0x7F; }
  bool breakPending() override { return pendingBreak; }
  void clearBreak() override { pendingBreak = false; }
  void restore() override { ++restores; }
};

}  // namespace support
