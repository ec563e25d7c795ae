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

// The keys that one byte completed, in order: none, one, or more when the
// byte also ended what an Esc before it had begun.
class Keys {
 public:
  void push(Key k) { keys_[count_++] = k; }
  const Key* begin() const { return keys_.data(); }
  const Key* end() const { return keys_.data() + count_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  std::array<Key, 3> keys_{};  // Esc, Esc and a control key at most
  std::size_t count_ = 0;
};

// A state machine over the byte stream: sequences may arrive split over
// reads. An Esc is the Esc key when nothing follows it in time, and also when
// a control key follows it, however soon: Esc and Enter typed together are
// Esc, then Enter. Esc and a printable character within the wait is what
// terminals send for Alt with that key: a key without a character.
class KeyDecoder {
 public:
  // `erase` is the terminal's erase character, read as Backspace like DEL and Ctrl-H.
  KeyDecoder(std::uint8_t erase, const TerminalEncoding& encoding);

  // Takes the next byte; gives the keys it completes. CR and LF are both
  // Enter. A sequence is consumed whole and gives one key::Special: CSI
  // (intermediate bytes included, as in ESC [ ? 2004 ; 2 $ y), SS3 with or
  // without parameters, the Linux console's ESC [ [, any of them after one
  // more ESC (Alt), rxvt's ESC [ n $, and the X10 mouse report ESC [ M with
  // its three bytes; the paste markers ESC [ 200 ~ and ESC [ 201 ~ give
  // key::PasteStart and key::PasteEnd. A control string (OSC, DCS, APC, PM,
  // SOS: ESC ] P _ ^ X, or their 8-bit forms) is consumed up to its end (BEL,
  // ST as ESC and a backslash, or the 8-bit ST) and gives no key, however
  // long, as nothing of it is kept: the terminal's answers to queries are
  // never typed. A control character inside one ends it and counts, as no
  // answer holds one. A character is taken whole, in the terminal's
  // encoding, however many bytes it takes; invalid bytes are dropped, and a
  // character broken off by a byte that cannot go on with it is dropped,
  // that byte counting. `typedAhead`: the byte was typed before the program
  // waited for it, apart from the one before it however close they lie:
  // after Esc it is no Alt key, but Esc and then itself (a sequence or a
  // string still begins).
  Keys feed(std::uint8_t byte, bool typedAhead = false);

  // Milliseconds to wait for the next byte before calling expire(); -1 when
  // nothing is pending and the wait has no limit. The start of a control
  // string waits as briefly as Esc: a terminal sends its answer in one go,
  // while Esc and ] (or P, _, ^, X) typed by hand are Alt with that key.
  int waitMs() const;

  // An Esc waits for what follows it (the wait that a slow program may
  // find run out before it looks again).
  bool afterEscape() const { return state_ == State::Escape; }

  // No byte came in time: a lone Esc becomes the Esc key (two after ESC
  // ESC), the start of a control string an Alt key, the rest of a broken
  // sequence, string or character is dropped.
  Keys expire();

  static constexpr int EscapeWaitMs = 50;      // Esc alone, or the start of a sequence
  static constexpr int SequenceWaitMs = 1000;  // the rest of a sequence or character

 private:
  enum class State {
    Ground,     // between keys
    Escape,     // after ESC, and after ESC ESC (an Alt prefix on a sequence)
    CsiFirst,   // after ESC [
    Csi,        // inside a control sequence: parameters up to a final byte
    Ss3,        // after ESC O or ESC [ [: parameters, then one final byte
    Mouse,      // after ESC [ M: the three bytes of the report
    String,     // inside a control string, up to its terminator
    Character,  // inside a character of several bytes
  };

  std::optional<Key> character(char32_t c);
  Keys ground(std::uint8_t byte);
  Keys gather(std::uint8_t byte);
  Keys escaped(std::uint8_t byte, bool typedAhead);
  Keys inString(std::uint8_t byte);
  void startString();

  std::uint8_t erase_;  // the terminal's erase character
  const TerminalEncoding& encoding_;
  State state_ = State::Ground;
  bool prefixed_ = false;  // Escape: an ESC came before this one
  int parameter_ = 0;      // Csi: the one number of the parameters so far; -1 when not just one
  int mouseLeft_ = 0;      // Mouse: bytes of the report still to come
  bool stringEscape_ =
      false;                  // String: the last byte was ESC (of the terminator ESC and backslash)
  bool stringC2_ = false;     // String, UTF-8: the last byte was C2 (of C2 9C, the 8-bit ST)
  bool stringBegun_ = false;  // String: a byte came after its start
  std::array<char, 4> pending_{};  // Character: its bytes so far
  std::size_t pendingLength_ = 0;  // Character: how many
};

}  // namespace console
