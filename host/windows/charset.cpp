#include "host/charset.hpp"

#include <windows.h>

#include <cctype>
#include <string>

#include "host/windows/utf16.hpp"

namespace host {

namespace {

// UTF-32 is no code page of Windows: it is converted here, by hand.
constexpr UINT Utf32 = 12000;

// The code page of a character set named as iconv names it, 0 if unknown.
UINT codePage(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    // Case, hyphens and underscores don't count, so "UTF-8" and "utf_8" both become "utf8". Other
    // punctuation stays, and the names in the table must be written in this folded form to match.
    if (c != '-' && c != '_')
      folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  struct Named {
    const char* name;
    UINT codePage;
  };
  static constexpr Named Known[] = {
      {"utf8", CP_UTF8},       {"utf32le", Utf32},    {"ascii", 20127},  {"usascii", 20127},
      {"ansix3.41968", 20127}, {"cp866", 866},        {"ibm866", 866},   {"866", 866},
      {"cp1251", 1251},        {"windows1251", 1251}, {"koi8r", 20866},  {"koi8u", 21866},
      {"iso88595", 28595},     {"iso88591", 28591},   {"latin1", 28591}, {"cp437", 437},
      {"ibm437", 437},         {"cp850", 850},        {"ibm850", 850},   {"cp1252", 1252},
      {"windows1252", 1252},
  };
  for (const Named& n : Known) {
    if (folded == n.name) return n.codePage;
  }
  return 0;
}

bool toWide(UINT from, std::string_view in, std::wstring& wide) {
  wide.clear();
  if (from == Utf32) {
    if (in.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < in.size(); i += 4) {
      char32_t c = 0;
      for (int b = 3; b >= 0; --b)
        c = c << 8 | static_cast<unsigned char>(in[i + static_cast<std::size_t>(b)]);
      if (c > 0x10FFFF || utf16::isHalf(c)) return false;
      utf16::append(wide, c);
    }
    return true;
  }
  if (from == CP_UTF8) return windows::toUtf16(in, wide);
  if (in.empty()) return true;
  const int size = static_cast<int>(in.size());
  const int n = ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
  if (n == 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  return ::MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), size, wide.data(), n) == n;
}

bool fromWide(UINT to, const std::wstring& wide, std::string& out) {
  out.clear();
  if (to == Utf32) {
    // UTF-32 has no room for a lone surrogate: the conversion fails.
    bool lone = false;
    const auto take = [&](char32_t c, bool isLone) {
      lone |= isLone;
      for (int b = 0; b < 4; ++b) out += static_cast<char>(c >> (8 * b) & 0xFF);
    };
    utf16::Decoder decoder;
    for (const wchar_t u : wide) decoder.add(static_cast<char16_t>(u), take);
    decoder.end(take);
    return !lone;
  }
  if (to == CP_UTF8) return windows::toUtf8(wide, out);
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  const int n = ::WideCharToMultiByte(to, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                      nullptr, &usedDefault);
  if (n == 0) return false;
  out.resize(static_cast<std::size_t>(n));
  if (::WideCharToMultiByte(to, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), n, nullptr,
                            &usedDefault) != n)
    return false;
  return !usedDefault;  // a character with no counterpart is a failure
}

}  // namespace

// `out` is cleared before `in` is read, so `in` must not view it. After a failure `out` may hold
// partial or substituted text; use it only on true.
bool convertText(const char* from, const char* to, std::string_view in, std::string& out) {
  out.clear();
  const UINT source = codePage(from), target = codePage(to);
  if (source == 0 || target == 0) return false;
  std::wstring wide;
  return toWide(source, in, wide) && fromWide(target, wide, out);
}

// The code pages give no way to tell an incomplete character from an
// invalid one: the first bytes that convert to one character are it, and
// fewer than four bytes that do not may still become one.
FirstCharacter firstCharacter(const char* from, std::string_view bytes) {
  using Status = FirstCharacter::Status;
  constexpr std::size_t MaxLength = 4;
  std::string out;
  for (std::size_t n = 1; n <= bytes.size() && n <= MaxLength; ++n) {
    // Four bytes of UTF-32 are exactly one character. Shortest prefixes go first, so following
    // characters are never swallowed.
    if (convertText(from, "UTF-32LE", bytes.substr(0, n), out) && out.size() == 4) {
      char32_t c = 0;
      for (int b = 3; b >= 0; --b)
        c = c << 8 | static_cast<unsigned char>(out[static_cast<std::size_t>(b)]);
      return {Status::Whole, c, n};
    }
  }
  return {bytes.size() < MaxLength ? Status::Incomplete : Status::Invalid, 0, 0};
}

}  // namespace host
