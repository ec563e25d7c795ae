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

  // `earlier` is the line held from an earlier read, which Ctrl-D and Ctrl-F
  // bring back; empty for the first read. The program reads one line only,
  // so the recall never finds anything there, but the keys are part of the
  // editor's behaviour and stay.
  explicit LineEditor(std::span<const std::uint8_t> earlier = {});

  struct Step {
    bool done;                           // Enter ended the line
    std::span<const std::uint8_t> echo;  // bytes to show, valid until the next apply
  };

  // Printable characters (32 and up) are added while there is room, else
  // ignored without a sound; Backspace and Ctrl-S remove the last one; Esc
  // and Ctrl-A remove all; Ctrl-D brings back one character of the earlier
  // line, Ctrl-F all the rest of it; Enter ends the line with CR LF. Every
  // other key is ignored. Nothing is accepted after Enter.
  Step apply(Key key);

  // The typed characters, and CR LF after them once Enter was pressed.
  std::span<const std::uint8_t> line() const { return {line_.data(), length_}; }

 private:
  void add(std::uint8_t byte);
  void removeLast();

  std::array<std::uint8_t, MaxCharacters + 2> line_{};  // the input buffer
  std::size_t length_ = 0;                              // bytes in it
  std::span<const std::uint8_t> earlier_;               // the earlier line, for recall
  std::array<std::uint8_t, 3 * MaxCharacters> echo_{};  // what the last key shows
  std::size_t echoed_ = 0;
  bool done_ = false;
};

}  // namespace console
