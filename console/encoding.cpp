#include "console/encoding.hpp"

#include <string>

#include "console/cp866.hpp"
#include "console/utf8.hpp"
#include "host/charset.hpp"

namespace console {

namespace {

TerminalEncoding::Bytes bytesOf(std::string_view s) {
  TerminalEncoding::Bytes b{{'?'}, 1};
  if (s.empty() || s.size() > b.data.size()) return b;
  s.copy(b.data.data(), s.size());
  b.size = static_cast<std::uint8_t>(s.size());
  return b;
}

bool isUtf8OrPlain(std::string_view codeset) {
  return codeset == "UTF-8" || codeset == "utf8" || codeset == "ANSI_X3.4-1968" ||
         codeset == "ASCII" || codeset == "US-ASCII" || codeset.empty();
}

}  // namespace

TerminalEncoding utf8Encoding() {
  TerminalEncoding e;
  for (unsigned b = 0; b < 256; ++b)
    e.glyphs[b] = bytesOf(utf8(cp866::glyph(static_cast<std::uint8_t>(b))));
  return e;
}

TerminalEncoding encodingFor(std::string_view codeset) {
  if (isUtf8OrPlain(codeset)) return utf8Encoding();
  const std::string name(codeset);
  TerminalEncoding e;
  e.utf8 = false;
  std::string converted;
  for (unsigned b = 0; b < 256; ++b) {
    const std::string glyph = utf8(cp866::glyph(static_cast<std::uint8_t>(b)));
    e.glyphs[b] = host::convertText("UTF-8", name.c_str(), glyph, converted) ? bytesOf(converted)
                                                                             : bytesOf("?");
    const std::string one(1, static_cast<char>(b));
    if (host::convertText(name.c_str(), "UTF-32LE", one, converted) && converted.size() == 4) {
      const auto* p = reinterpret_cast<const unsigned char*>(converted.data());
      e.characters[b] =
          char32_t{p[0]} | char32_t{p[1]} << 8 | char32_t{p[2]} << 16 | char32_t{p[3]} << 24;
    }
  }
  return e;
}

}  // namespace console
