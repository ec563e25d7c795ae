#include "host/windows/utf16.hpp"

#include "utf8/utf8.hpp"

namespace host::windows {

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the sequence that `lead` begins and the range its second
// byte must be in (which rules out overlong forms and the values above
// U+10FFFF); 0 for a byte that begins none. Surrogates (ED A0 ... ED BF) are
// let through: `utf8` marks them.
struct Lead {
  std::size_t length;
  unsigned char low, high;  // of the second byte
};
Lead leadOf(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

struct Decoded {
  char32_t c;
  std::size_t length;  // 0: incomplete at the end of the input
  bool valid;          // strict UTF-8: no surrogate, no stray byte
};

Decoded decode(std::string_view in) {
  const auto b0 = static_cast<unsigned char>(in[0]);
  const Lead lead = leadOf(b0);
  if (lead.length == 0) return {Replacement, 1, false};
  if (lead.length == 1) return {b0, 1, true};
  char32_t c = b0 & (0x7F >> lead.length);
  for (std::size_t i = 1; i < lead.length; ++i) {
    if (i == in.size()) return {0, 0, false};  // may be completed by what comes next
    const auto b = static_cast<unsigned char>(in[i]);
    const bool fits = i == 1 ? b >= lead.low && b <= lead.high : isContinuation(b);
    if (!fits) return {Replacement, 1, false};
    c = c << 6 | (b & 0x3F);
  }
  return {c, lead.length, c < 0xD800 || c > 0xDFFF};
}

}  // namespace

Utf16Piece toUtf16(std::string_view utf8, std::span<wchar_t> out, bool& invalid) noexcept {
  Utf16Piece p{0, 0};
  while (p.used < utf8.size() && out.size() - p.units >= 2) {
    const Decoded d = decode(utf8.substr(p.used));
    if (d.length == 0) break;
    if (!d.valid) invalid = true;
    if (d.c >= 0x10000) {
      out[p.units++] = static_cast<wchar_t>(0xD800 + ((d.c - 0x10000) >> 10));
      out[p.units++] = static_cast<wchar_t>(0xDC00 + ((d.c - 0x10000) & 0x3FF));
    } else {
      out[p.units++] = static_cast<wchar_t>(d.c);
    }
    p.used += d.length;
  }
  return p;
}

bool toUtf16(std::string_view utf8, std::wstring& out) {
  out.clear();
  bool invalid = false;
  wchar_t piece[256];
  while (!utf8.empty()) {
    const Utf16Piece p = toUtf16(utf8, piece, invalid);
    out.append(piece, p.units);
    utf8.remove_prefix(p.used);
    if (p.used == 0) {  // an incomplete sequence at the end
      out += static_cast<wchar_t>(Replacement);
      invalid = true;
      break;
    }
  }
  return !invalid;
}

std::wstring toUtf16(std::string_view utf8) {
  std::wstring out;
  toUtf16(utf8, out);
  return out;
}

bool toUtf8(std::wstring_view utf16, std::string& out) {
  out.clear();
  bool lone = false;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = static_cast<char16_t>(utf16[i]);
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const char32_t next = i + 1 < utf16.size() ? static_cast<char16_t>(utf16[i + 1]) : 0;
    if (high && next >= 0xDC00 && next <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      lone = true;
    }
    utf8::append(out, c);
  }
  return !lone;
}

std::string toUtf8(std::wstring_view utf16) {
  std::string out;
  toUtf8(utf16, out);
  return out;
}

}  // namespace host::windows
