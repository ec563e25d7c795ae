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
constexpr std::uint8_t Bell = 0x07;
constexpr int MouseReportBytes = 3;  // button, column, row
// C1 controls, the 8-bit forms of ESC and a byte from @ to _.
constexpr char32_t Dcs8 = 0x90;  // ESC P
constexpr char32_t Ss38 = 0x8F;  // ESC O
constexpr char32_t Sos8 = 0x98;  // ESC X
constexpr char32_t Csi8 = 0x9B;  // ESC [
constexpr char32_t St8 = 0x9C;   // ESC backslash: the end of a control string
constexpr char32_t Osc8 = 0x9D;  // ESC ]
constexpr char32_t Pm8 = 0x9E;   // ESC ^
constexpr char32_t Apc8 = 0x9F;  // ESC _
}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t erase, const TerminalEncoding& encoding)
    : erase_(erase), encoding_(encoding) {}

std::optional<Key> KeyDecoder::character(char32_t c) {
  if (c == Delete || c == erase_) return key::Backspace;
  // Enter is CR in raw mode, but keys typed before it went through the
  // terminal's CR-to-LF, and tools that drive a terminal send LF.
  if (c == LineFeed) return key::Enter;
  if (c < 0x20) return static_cast<Key>(c);
  if (c >= 0x80 && c < 0xA0) {  // C1 controls: the 8-bit forms of ESC and a byte
    switch (c) {
      case Csi8: state_ = State::CsiFirst; return std::nullopt;
      case Ss38: state_ = State::Ss3; return std::nullopt;
      case Dcs8:
      case Sos8:
      case Osc8:
      case Pm8:
      case Apc8: startString(); return std::nullopt;
      default: return key::Special;
    }
  }
  const auto byte = cp866::fromUnicode(c);
  return byte ? std::optional<Key>(*byte) : key::Unmappable;
}

void KeyDecoder::startString() {
  state_ = State::String;
  stringEscape_ = stringC2_ = stringBegun_ = false;
}

Keys KeyDecoder::ground(std::uint8_t byte) {
  Keys out;
  if (byte == Esc) {
    state_ = State::Escape;
    prefixed_ = false;
    return out;
  }
  std::optional<Key> k;
  if (byte < 0x80) {
    k = character(byte);
  } else if (encoding_.kind == TerminalEncoding::Kind::SingleByte) {
    const char32_t c = encoding_.characters[byte];
    if (c != 0) k = character(c);
  } else {
    pendingLength_ = 0;
    return gather(byte);
  }
  if (k) out.push(*k);
  return out;
}

// Adds `byte` to the character being gathered and gives its key once it is
// whole.
Keys KeyDecoder::gather(std::uint8_t byte) {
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
  Keys out;
  if (incomplete && pendingLength_ < pending_.size()) {
    state_ = State::Character;
    return out;
  }
  state_ = State::Ground;
  pendingLength_ = 0;
  if (whole) {
    if (const auto k = character(c)) out.push(*k);
    return out;
  }
  // Invalid: a byte that begins nothing is dropped; a character broken off
  // is dropped and the byte that broke it counts.
  if (bytes.size() == 1) return out;
  return ground(byte);
}

// The byte after ESC (prefixed_: after ESC ESC).
Keys KeyDecoder::escaped(std::uint8_t byte, bool typedAhead) {
  Keys out;
  // ESC [ starts a control sequence, ESC O an SS3 key; one ESC more before
  // either is Alt (rxvt: ESC ESC [ A), one key.
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::CsiFirst : State::Ss3;
    prefixed_ = false;
    return out;
  }
  if (byte == Esc) {
    // A third ESC: the first is the Esc key, the other two may still be
    // Alt and a sequence.
    if (prefixed_) out.push(key::Escape);
    prefixed_ = true;
    return out;
  }
  // Before anything else the first of ESC ESC was the Esc key.
  if (prefixed_) out.push(key::Escape);
  prefixed_ = false;
  if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
    startString();  // OSC, DCS, APC, PM, SOS
    return out;
  }
  state_ = State::Ground;
  if (typedAhead || byte < 0x20 || byte == Delete || byte == erase_) {
    // A control key right after Esc is Esc and then that key, however
    // quickly they came: no terminal sends Alt with one this way. So is
    // every key typed ahead.
    out.push(key::Escape);
    for (const Key k : ground(byte)) out.push(k);
    return out;
  }
  out.push(key::Special);  // Alt and a key: none of them is a character
  return out;
}

// A byte of a control string: nothing of it is kept, only whether the
// terminator has begun.
Keys KeyDecoder::inString(std::uint8_t byte) {
  const bool afterEscape = stringEscape_, afterC2 = stringC2_;
  stringBegun_ = true;
  stringEscape_ = byte == Esc;
  stringC2_ = encoding_.kind == TerminalEncoding::Kind::Utf8 && byte == 0xC2;
  const bool st8 = encoding_.kind == TerminalEncoding::Kind::Utf8
                       ? afterC2 && byte == St8
                       : encoding_.kind == TerminalEncoding::Kind::SingleByte &&
                             encoding_.characters[byte] == St8;
  if (byte == Bell || st8 || (afterEscape && byte == '\\')) {
    state_ = State::Ground;
    return {};
  }
  if (afterEscape) {  // ESC and anything else: the string is cut off, the ESC begins a key
    state_ = State::Escape;
    prefixed_ = false;
    stringEscape_ = false;
    return escaped(byte, false);
  }
  if (byte < 0x20 && byte != Esc) {
    // No answer of a terminal holds a control character: a key (Enter) that
    // came after ESC and a letter that only looked like a string's start.
    state_ = State::Ground;
    return ground(byte);
  }
  return {};
}

Keys KeyDecoder::feed(std::uint8_t byte, bool typedAhead) {
  switch (state_) {
    case State::Ground: return ground(byte);

    case State::Escape: return escaped(byte, typedAhead);

    case State::CsiFirst:
      if (byte == '[') {  // the Linux console's function keys: ESC [ [ A
        state_ = State::Ss3;
        return {};
      }
      if (byte == 'M') {  // an X10 mouse report: button, column and row follow as bytes
        state_ = State::Mouse;
        mouseLeft_ = MouseReportBytes;
        return {};
      }
      state_ = State::Csi;
      parameter_ = 0;
      [[fallthrough]];
    case State::Csi: {
      Keys out;
      // rxvt ends its shifted keys with '$' after one number (ESC [ 8 $ is
      // Shift-End); after other parameters '$' is an intermediate byte, as
      // in a DECRQM answer, ESC [ ? 2004 ; 2 $ y.
      if (byte == '$' && parameter_ >= 0) {
        state_ = State::Ground;
        out.push(key::Special);
        return out;
      }
      if (byte >= 0x20 && byte <= 0x3F) {  // parameters, intermediates
        const bool digit = byte >= '0' && byte <= '9';
        parameter_ =
            digit && parameter_ >= 0 && parameter_ < 1000 ? parameter_ * 10 + (byte - '0') : -1;
        return out;
      }
      state_ = State::Ground;
      if (byte == '~' && parameter_ == PasteStartNumber) {
        out.push(key::PasteStart);
      } else if (byte == '~' && parameter_ == PasteEndNumber) {
        out.push(key::PasteEnd);
      } else if (byte >= 0x40 && byte <= 0x7E) {
        out.push(key::Special);  // the final byte
      } else {
        return ground(byte);  // not a sequence after all: the sequence is dropped, the byte counts
      }
      return out;
    }

    case State::Ss3:
      // Modified F1 to F4 come as ESC O 2 P or ESC O 1 ; 5 Q on some terminals.
      if (byte >= 0x30 && byte <= 0x3F) return {};  // parameters
      state_ = State::Ground;
      if (byte >= 0x40 && byte <= 0x7E) {
        Keys out;
        out.push(key::Special);  // the final byte
        return out;
      }
      return ground(byte);

    case State::Mouse: {
      Keys out;
      if (--mouseLeft_ == 0) {
        state_ = State::Ground;
        out.push(key::Special);
      }
      return out;
    }

    case State::String: return inString(byte);

    case State::Character: return gather(byte);
  }
  return {};
}

int KeyDecoder::waitMs() const {
  switch (state_) {
    case State::Ground: return -1;
    case State::Escape: return EscapeWaitMs;
    case State::String: return stringBegun_ ? SequenceWaitMs : EscapeWaitMs;
    default: return SequenceWaitMs;
  }
}

Keys KeyDecoder::expire() {
  const State was = state_;
  const bool prefixed = prefixed_, typedStart = was == State::String && !stringBegun_;
  state_ = State::Ground;
  prefixed_ = false;
  pendingLength_ = 0;
  Keys out;
  if (was == State::Escape) {
    if (prefixed) out.push(key::Escape);  // Esc pressed twice
    out.push(key::Escape);
  }
  if (typedStart) out.push(key::Special);  // Alt and ] (P, _, ^, X), typed by hand
  return out;
}

}  // namespace console
