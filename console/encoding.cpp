/*
 * Builds the tables that carry text between code page 866 and the terminal's set. Each glyph is
 * encoded as UTF-8 and, for another set, converted on by the host. For such a set each byte value
 * is also tried as typed input, which settles whether keys are read by table or by the host.
 */
#include "console/encoding.hpp"

#include <string>

#include "console/cp866.hpp"
#include "host/charset.hpp"
#include "text/utf8.hpp"

namespace console {

namespace {

TerminalEncoding::Bytes glyphBytes(std::string_view s) {
  // The preset '?' stands when there are no bytes or more than `data` holds: a three-byte glyph
  // fits, a five-byte one shows as '?' and is not cut short.
  TerminalEncoding::Bytes b{{'?'}, 1};
  if (s.empty() || s.size() > b.data.size()) return b;
  s.copy(b.data.data(), s.size());
  b.size = static_cast<std::uint8_t>(s.size());
  return b;
}

bool isUtf8OrPlain(std::string_view codeset) {
  return utf8::namesUtf8(codeset) || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
         codeset == "US-ASCII" || codeset.empty();
}

}  // namespace

TerminalEncoding utf8Encoding() {
  TerminalEncoding e;
  for (unsigned b = 0; b < 256; ++b)
    e.glyphs[b] = glyphBytes(utf8::encode(cp866::glyph(static_cast<std::uint8_t>(b))));
  return e;
}

TerminalEncoding encodingFor(std::string_view codeset) {
  if (isUtf8OrPlain(codeset)) return utf8Encoding();
  const std::string name(codeset);
  TerminalEncoding e;
  // Holds until some byte proves to begin a longer character; one such byte among the 256 is
  // enough, and no later one sets it back.
  e.kind = TerminalEncoding::Kind::SingleByte;
  std::string converted;
  for (unsigned b = 0; b < 256; ++b) {
    const std::string glyph = utf8::encode(cp866::glyph(static_cast<std::uint8_t>(b)));
    e.glyphs[b] = host::convertText("UTF-8", name.c_str(), glyph, converted) ? glyphBytes(converted)
                                                                             : glyphBytes("?");
    const char one = static_cast<char>(b);
    const host::FirstCharacter c = host::firstCharacter(name.c_str(), {&one, 1});
    if (c.status == host::FirstCharacter::Status::Whole) e.characters[b] = c.character;
    // A byte that begins a longer character: the set is read a character
    // at a time, by the host.
    if (c.status == host::FirstCharacter::Status::Incomplete)
      e.kind = TerminalEncoding::Kind::Multibyte;
  }
  if (e.kind == TerminalEncoding::Kind::Multibyte) e.codeset = name;
  return e;
}

}  // namespace console
