#include "console/keys.hpp"

#include "console/cp866.hpp"
#include "host/charset.hpp"
#include "text/utf8.hpp"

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
  if (encoding_.kind == TerminalEncoding::Kind::SingleByte) {
    const char32_t c = encoding_.characters[byte];
    return c != 0 ? character(c) : std::nullopt;
  }
  pendingLength_ = 0;
  return gather(byte);
}

// Adds `byte` to the character being gathered and gives its key once it is
// whole.
std::optional<Key> KeyDecoder::gather(std::uint8_t byte) {
  pending_[pendingLength_++] = static_cast<char>(byte);
  const std::string_view bytes(pending_.data(), pendingLength_);
  bool whole = false, incomplete = false;
  char32_t c = 0;
  if (encoding_.kind == TerminalEncoding::Kind::Utf8) {
    const utf8::Decoded d = utf8::decode(bytes);
    whole = d.status == utf8::Decoded::Status::Whole;
    incomplete = d.status == utf8::Decoded::Status::Incomplete;
    c = d.character;
  } else {
    const host::FirstCharacter d = host::firstCharacter(encoding_.codeset.c_str(), bytes);
    whole = d.status == host::FirstCharacter::Status::Whole && d.length == bytes.size();
    incomplete = d.status == host::FirstCharacter::Status::Incomplete;
    c = d.character;
  }
  if (incomplete && pendingLength_ < pending_.size()) {
    state_ = State::Character;
    return std::nullopt;
  }
  state_ = State::Ground;
  pendingLength_ = 0;
  if (whole) return character(c);
  // Invalid: a byte that begins nothing is dropped; a character broken off
  // is dropped and the byte that broke it counts.
  if (bytes.size() == 1) return std::nullopt;
  return ground(byte);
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

    case State::Character: return gather(byte);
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
  pendingLength_ = 0;
  if (was == State::Escape) return key::Escape;
  return std::nullopt;
}

}  // namespace console
