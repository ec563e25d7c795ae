// The line editor of console input: acts on keys, says what to echo.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/keys.hpp"

namespace console {

class LineEditor {
 public:
  static constexpr std::size_t MaxCharacters = 126;  // plus CR and LF: the 128-byte input buffer

  struct Step {
    bool done;                           // Enter ended the line
    std::span<const std::uint8_t> echo;  // bytes to show, valid until the next apply
  };

  // Printable characters (32 and up) are added while there is room, else
  // ignored without a sound; Backspace and Ctrl-S remove the last one; Esc
  // and Ctrl-A remove all; Enter ends the line with CR LF. Every other key
  // is ignored, Ctrl-D and Ctrl-F among them (see apply). Nothing is accepted after Enter. Between
  // key::PasteStart and key::PasteEnd the keys are pasted text: its
  // characters are added as typed ones, its line ends and every other
  // control key are dropped, so that a paste never ends the line.
  Step apply(Key key);

  // A paste has begun and not ended.
  bool pasting() const { return pasting_; }

  // The typed characters, and CR LF after them once Enter was pressed.
  std::span<const std::uint8_t> line() const { return {line_.data(), length_}; }

 private:
  void add(std::uint8_t byte);
  void removeLast();

  std::array<std::uint8_t, MaxCharacters + 2> line_{};  // the input buffer
  std::size_t length_ = 0;                              // bytes in it
  std::array<std::uint8_t, 3 * MaxCharacters> echo_{};  // what the last key shows
  std::size_t echoed_ = 0;
  bool done_ = false;
  bool pasting_ = false;  // between the markers of a paste
};

}  // namespace console
