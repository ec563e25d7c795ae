#include "console/keys.hpp"

#include "console/cp866.hpp"

namespace console {

namespace {
constexpr int PasteStartNumber = 200;  // ESC [ 200 ~
constexpr int PasteEndNumber = 201;    // ESC [ 201 ~
constexpr std::uint8_t LineFeed = 0x0A;
constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t Delete = 0x7F;
}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t erase, const TerminalEncoding& encoding)
    : erase_(erase), encoding_(encoding) {}

std::optional<Key> KeyDecoder::character(char32_t c) const {
  if (c == Delete || c == erase_) return key::Backspace;
  // Enter is CR in raw mode, but keys typed before it went through the
  // terminal's CR-to-LF, and tools that drive a terminal send LF.
  if (c == LineFeed) return key::Enter;
  if (c < 0x20) return static_cast<Key>(c);
  if (c >= 0x80 && c < 0xA0) return key::Special;  // C1 controls
  const auto byte = cp866::fromUnicode(c);
  return byte ? std::optional<Key>(*byte) : key::Unmappable;
}

std::optional<Key> KeyDecoder::ground(std::uint8_t byte) {
  if (byte == Esc) {
    state_ = State::Escape;
    return std::nullopt;
  }
  if (byte < 0x80) return character(byte);
  if (!encoding_.utf8) {
    const char32_t c = encoding_.characters[byte];
    return c != 0 ? character(c) : std::nullopt;
  }
  // UTF-8 lead bytes; stray continuation bytes and invalid leads are dropped.
  if (byte >= 0xC2 && byte <= 0xDF) {
    partial_ = byte & 0x1Fu, remaining_ = 1, minimum_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    partial_ = byte & 0x0Fu, remaining_ = 2, minimum_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    partial_ = byte & 0x07u, remaining_ = 3, minimum_ = 0x10000;
  } else {
    return std::nullopt;
  }
  state_ = State::Utf8;
  return std::nullopt;
}

std::optional<Key> KeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::Ground: return ground(byte);

    case State::Escape:
      // ESC [ starts a control sequence, ESC O an SS3 key; one ESC more
      // before either is Alt (rxvt: ESC ESC [ A). ESC and any other byte is a
      // key pressed with Alt. None of them is a character.
      if (byte == Esc && !prefixed_) {
        prefixed_ = true;
        return std::nullopt;
      }
      prefixed_ = false;
      state_ = byte == '[' ? State::CsiFirst : byte == 'O' ? State::Ss3 : State::Ground;
      return state_ == State::Ground ? std::optional<Key>(key::Special) : std::nullopt;

    case State::CsiFirst:
      if (byte == '[') {  // the Linux console's function keys: ESC [ [ A
        state_ = State::Ss3;
        return std::nullopt;
      }
      state_ = State::Csi;
      parameter_ = 0;
      [[fallthrough]];
    case State::Csi:
      // rxvt ends its shifted keys with '$' (ESC [ 8 $ is Shift-End), which
      // would otherwise be an intermediate byte waiting for a final one; the
      // sequences that really carry it are answers to queries never sent here.
      if (byte == '$') {
        state_ = State::Ground;
        return key::Special;
      }
      if (byte >= 0x20 && byte <= 0x3F) {  // parameters, intermediates
        const bool digit = byte >= '0' && byte <= '9';
        parameter_ =
            digit && parameter_ >= 0 && parameter_ < 1000 ? parameter_ * 10 + (byte - '0') : -1;
        return std::nullopt;
      }
      state_ = State::Ground;
      if (byte == '~' && parameter_ == PasteStartNumber) return key::PasteStart;
      if (byte == '~' && parameter_ == PasteEndNumber) return key::PasteEnd;
      if (byte >= 0x40 && byte <= 0x7E) return key::Special;  // the final byte
      return ground(byte);  // not a sequence after all: the sequence is dropped, the byte counts

    case State::Ss3:
      // Modified F1 to F4 come as ESC O 2 P or ESC O 1 ; 5 Q on some terminals.
      if (byte >= 0x30 && byte <= 0x3F) return std::nullopt;  // parameters
      state_ = State::Ground;
      if (byte >= 0x40 && byte <= 0x7E) return key::Special;  // the final byte
      return ground(byte);

    case State::Utf8:
      if ((byte & 0xC0) != 0x80) {  // the character broke off: drop it, the byte counts
        state_ = State::Ground;
        return ground(byte);
      }
      partial_ = partial_ << 6 | (byte & 0x3Fu);
      if (--remaining_ > 0) return std::nullopt;
      state_ = State::Ground;
      if (partial_ < minimum_ || partial_ > 0x10FFFF || (partial_ >= 0xD800 && partial_ <= 0xDFFF))
        return std::nullopt;  // overlong, out of range or a surrogate: invalid
      return character(partial_);
  }
  return std::nullopt;
}

int KeyDecoder::waitMs() const {
  switch (state_) {
    case State::Ground: return -1;
    case State::Escape: return EscapeWaitMs;
    default: return SequenceWaitMs;
  }
}

std::optional<Key> KeyDecoder::expire() {
  const State was = state_;
  state_ = State::Ground;
  prefixed_ = false;
  if (was == State::Escape) return key::Escape;
  return std::nullopt;
}

}  // namespace console
