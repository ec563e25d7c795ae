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
  static constexpr std::size_t MaxCharacters = 126;  // plus CR and LF: a 128-byte line

  struct Step {
    bool done;                           // Enter ended the line
    std::span<const std::uint8_t> echo;  // bytes to show, valid until the next apply
  };

  // Printable characters (32 and up) are added while there is room, else
  // ignored without a sound; Backspace and Ctrl-S remove the last one; Esc
  // and Ctrl-A remove all; Enter ends the line, echoed as CR LF. Every other
  // key is ignored, Ctrl-D and Ctrl-F among them. Nothing is accepted after
  // Enter. The line is only shown: what it holds is what its echo leaves on
  // the screen. Between
  // key::PasteStart and key::PasteEnd the keys are pasted text: its
  // characters are added as typed ones, its line ends and every other
  // control key are dropped, so that a paste never ends the line.
  Step apply(Key key);

  // A paste has begun and not ended.
  bool pasting() const { return pasting_; }

 private:
  void add(std::uint8_t byte);
  void removeLast();

  std::size_t length_ = 0;  // characters typed: the program keeps none of them
  std::array<std::uint8_t, 3 * MaxCharacters> echo_{};  // what the last key shows
  std::size_t echoed_ = 0;
  bool done_ = false;
  bool pasting_ = false;  // between the markers of a paste
};

}  // namespace console
