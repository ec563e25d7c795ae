// UTF-16 both ways, on code units and bytes alone: the one place that joins
// and splits pairs of surrogates. `Unit` is any type of 16-bit code units:
// wchar_t on Windows, char16_t elsewhere.
//
// A lone surrogate (a first half with no second half after it, also at the
// very end of the input, or a second half with no first before it) is no
// character, but Windows names may hold one. The one rule for it: it is kept,
// as the three bytes its code would have in UTF-8 (ED A0 80 to ED BF BF).
// Those bytes are no valid UTF-8 (utf8::decode finds them invalid, a name
// shows them as stray bytes), and the way back gives the same unit again, so
// a name read from the system names the same file when it goes back. Each
// conversion also says whether it met one.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "text/utf8.hpp"

namespace utf16 {

constexpr bool isFirstHalf(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool isSecondHalf(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
constexpr bool isHalf(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// The character of a first and a second half.
constexpr char32_t joined(char32_t first, char32_t second) {
  return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

// Writes the units of `c` (at most U+10FFFF; a lone half is one unit) at
// `out`: returns how many, 1 or 2.
template <typename Unit>
std::size_t put(char32_t c, Unit* out) {
  if (c < 0x10000) {
    out[0] = static_cast<Unit>(c);
    return 1;
  }
  out[0] = static_cast<Unit>(0xD800 + ((c - 0x10000) >> 10));
  out[1] = static_cast<Unit>(0xDC00 + ((c - 0x10000) & 0x3FF));
  return 2;
}

template <typename String>
void append(String& out, char32_t c) {
  typename String::value_type units[2];
  out.append(units, put(c, units));
}

// Code units to characters as they come, a read at a time: a first half
// waits for the unit after it.
class Decoder {
 public:
  // Gives `take(c, lone)` each character that `unit` completes: none while a
  // first half waits, two when a waiting one turns out lone.
  template <typename Take>
  void add(char32_t unit, Take&& take) {
    if (first_ != 0) {
      const char32_t first = first_;
      first_ = 0;
      if (isSecondHalf(unit)) {
        take(joined(first, unit), false);
        return;
      }
      take(first, true);
    }
    if (isFirstHalf(unit))
      first_ = unit;
    else
      take(unit, isSecondHalf(unit));
  }

  // The input has ended: a first half still waiting is lone.
  template <typename Take>
  void end(Take&& take) {
    if (first_ != 0) take(first_, true);
    first_ = 0;
  }

 private:
  char32_t first_ = 0;  // a first half waiting for its second
};

// `units` as UTF-8 into `out`, each lone half as its three bytes. False when
// there was a lone half.
template <typename Unit>
bool toUtf8(std::basic_string_view<Unit> units, std::string& out) {
  out.clear();
  bool lone = false;
  const auto take = [&](char32_t c, bool isLone) {
    lone |= isLone;
    utf8::append(out, c);
  };
  Decoder decoder;
  for (const Unit u : units) decoder.add(static_cast<char16_t>(u), take);
  decoder.end(take);
  return !lone;
}

template <typename Unit>
std::string toUtf8(std::basic_string_view<Unit> units) {
  std::string out;
  toUtf8(units, out);
  return out;
}

// The character at the start of `bytes` as utf8::decode finds it, but with
// the three bytes of a lone half (ED A0 80 to ED BF BF) taken as that half.
inline utf8::Decoded decodeWithHalves(std::string_view bytes) {
  const utf8::Decoded d = utf8::decode(bytes);
  if (d.status != utf8::Decoded::Status::Invalid || bytes.size() < 3) return d;
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]),
             b2 = static_cast<unsigned char>(bytes[2]);
  if (b0 != 0xED || (b1 & 0xE0) != 0xA0 || (b2 & 0xC0) != 0x80) return d;
  return {utf8::Decoded::Status::Whole, char32_t{0xD000} | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu), 3};
}

struct Piece {
  std::size_t used;   // bytes of the input taken
  std::size_t units;  // code units written
};

// Converts the whole characters at the front of `bytes` (UTF-8, lone halves
// in their three bytes) into `out`, as many as fit while there is room for
// two units. A byte that begins no character becomes U+FFFD, and it and a
// lone half set `invalid`; an incomplete character at the very end of
// `bytes` is left there, for the bytes that complete it.
template <typename Unit>
Piece toUtf16(std::string_view bytes, std::span<Unit> out, bool& invalid) noexcept {
  Piece p{0, 0};
  while (p.used < bytes.size() && out.size() - p.units >= 2) {
    const utf8::Decoded d = decodeWithHalves(bytes.substr(p.used));
    if (d.status == utf8::Decoded::Status::Incomplete) break;
    const bool whole = d.status == utf8::Decoded::Status::Whole;
    const char32_t c = whole ? d.character : utf8::Replacement;
    if (!whole || isHalf(c)) invalid = true;
    p.units += put(c, out.data() + p.units);
    p.used += whole ? d.length : 1;
  }
  return p;
}

// All of `bytes` as UTF-16 into `out`, an incomplete character at its end
// one U+FFFD. False when any byte was invalid or there was a lone half.
template <typename Unit>
bool toUtf16(std::string_view bytes, std::basic_string<Unit>& out) {
  out.clear();
  bool invalid = false;
  Unit piece[256];
  while (!bytes.empty()) {
    const Piece p = toUtf16<Unit>(bytes, piece, invalid);
    out.append(piece, p.units);
    bytes.remove_prefix(p.used);
    if (p.used == 0) {  // an incomplete character at the end
      out += static_cast<Unit>(utf8::Replacement);
      invalid = true;
      break;
    }
  }
  return !invalid;
}

template <typename Unit>
std::basic_string<Unit> toUtf16(std::string_view bytes) {
  std::basic_string<Unit> out;
  toUtf16(bytes, out);
  return out;
}

}  // namespace utf16
