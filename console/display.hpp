// The console's screen as drawn on its device: the model of what the device
// shows, and the device bytes that make it show it. Headless, plain lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/device.hpp"
#include "console/encoding.hpp"
#include "console/screen.hpp"

namespace console {

class Display {
 public:
  static constexpr int DefaultColumns = 80;  // for a device that reports no size
  static constexpr int DefaultRows = 25;

  // The display of `device`, glyphs in `encoding`: for an interactive
  // device a screen of its size (80 x 25 when it reports none); allocates
  // nothing.
  Display(Device& device, const TerminalEncoding& encoding);
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // There is a screen (an interactive device).
  bool drawn() const { return screen_.has_value(); }

  // Shows code page 866 bytes, as the screen's byte table says, in one
  // device write; headless, plain text: glyphs and line ends only. Throws
  // std::bad_alloc when the screen finds no memory for what it must hold:
  // the bytes before it are shown, the rest are not.
  void show(std::span<const std::uint8_t> bytes);

  // Blanks the screen and the device, the cursor at the top left. Nothing
  // headless.
  void clear();

  // Takes the device's size now, for wrapping and scrolling from here on
  // (kept when it reports none). Throws std::bad_alloc as Screen::resize.
  void takeSize();

  // Draws the screen again on the device, the cursor where the screen has
  // it: after a resize, or a stop during which the shell wrote over it. A
  // plain device cannot be cleared: the cursor's row is shown again up to
  // the cursor, on a line of its own.
  void redraw();

 private:
  void emit(std::string_view bytes);
  void send();

  Device& device_;
  const TerminalEncoding& encoding_;      // glyphs out
  std::optional<Screen> screen_;          // the device's screen as drawn so far; none headless
  std::array<char, 2048> deviceBytes_{};  // what show made of the bytes, sent in one write
  std::size_t deviceLength_ = 0;          // bytes in deviceBytes_
};

}  // namespace console
