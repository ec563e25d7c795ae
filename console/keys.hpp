// Key decoding: the bytes a terminal sends, turned into keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/encoding.hpp"

namespace console {

// A key: 0 to 255 is the code page 866 code of a character or control key
// (8 Backspace, 13 Enter, 27 Esc, 1 Ctrl-A, ...); the soft codes above are
// keys that have no character.
using Key = int;

namespace key {
inline constexpr Key CtrlA = 1;
inline constexpr Key Backspace = 8;
inline constexpr Key Enter = 13;
inline constexpr Key CtrlS = 19;
inline constexpr Key Escape = 27;
inline constexpr Key Special = 0x100;     // a cursor, function or other key sent as a sequence
inline constexpr Key Unmappable = 0x101;  // a character that code page 866 cannot hold
inline constexpr Key PasteStart = 0x102;  // a paste begins: what follows is text, not keys
inline constexpr Key PasteEnd = 0x103;    // the paste is over
}  // namespace key

// A state machine over the byte stream: sequences may arrive split over
// reads, and only an Esc that nothing follows in time is the Esc key.
class KeyDecoder {
 public:
  // `erase` is the terminal's erase character, read as Backspace like DEL and Ctrl-H.
  KeyDecoder(std::uint8_t erase, const TerminalEncoding& encoding);

  // Takes the next byte; gives a key when it completes one. CR and LF are
  // both Enter. A sequence is consumed whole and gives one key::Special:
  // CSI, SS3 with or without parameters, the Linux console's ESC [ [, any of
  // them after one more ESC (Alt), and rxvt's ESC [ n $; the paste markers
  // ESC [ 200 ~ and ESC [ 201 ~ give key::PasteStart and key::PasteEnd.
  // A character is taken whole, in the terminal's encoding, however many
  // bytes it takes; invalid bytes are dropped, and a character broken off
  // by a byte that cannot go on with it is dropped, that byte counting.
  std::optional<Key> feed(std::uint8_t byte);

  // Milliseconds to wait for the next byte before calling expire(); -1 when
  // nothing is pending and the wait has no limit.
  int waitMs() const;

  // No byte came in time: a lone Esc becomes the Esc key, the rest of a
  // broken sequence or character is dropped.
  std::optional<Key> expire();

  static constexpr int EscapeWaitMs = 50;      // Esc alone, or the start of a sequence
  static constexpr int SequenceWaitMs = 1000;  // the rest of a sequence or character

 private:
  enum class State {
    Ground,     // between keys
    Escape,     // after ESC, and after ESC ESC (an Alt prefix on a sequence)
    CsiFirst,   // after ESC [
    Csi,        // inside a control sequence: parameters up to a final byte
    Ss3,        // after ESC O or ESC [ [: parameters, then one final byte
    Character,  // inside a character of several bytes
  };

  std::optional<Key> character(char32_t c) const;
  std::optional<Key> ground(std::uint8_t byte);
  std::optional<Key> gather(std::uint8_t byte);

  std::uint8_t erase_;  // the terminal's erase character
  const TerminalEncoding& encoding_;
  State state_ = State::Ground;
  bool prefixed_ = false;  // Escape: an ESC came before this one
  int parameter_ = 0;      // Csi: the one number of the parameters so far; -1 when not just one
  std::array<char, 4> pending_{};  // Character: its bytes so far
  std::size_t pendingLength_ = 0;  // Character: how many
};

}  // namespace console
