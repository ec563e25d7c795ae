// The text library: UTF-8 and UTF-16 both ways, and the one rule for a lone
// surrogate.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "text/utf16.hpp"
#include "text/utf8.hpp"

namespace {

std::string hexOf(std::string_view bytes) {
  std::string s;
  for (const char c : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(c));
    s += two;
  }
  return s;
}

std::string hexOf(std::u16string_view units) {
  std::string s;
  for (const char16_t u : units) {
    char four[5];
    std::snprintf(four, sizeof four, "%04X", static_cast<unsigned>(u));
    s += four;
  }
  return s;
}

std::u16string unitsOf(std::string_view hex) {
  std::u16string units;
  for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
    units += static_cast<char16_t>(std::stoul(std::string(hex.substr(i, 4)), nullptr, 16));
  return units;
}

std::string bytesOf(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 2 <= hex.size(); i += 2)
    bytes += static_cast<char>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

TEST(Utf16, ToUtf8PairsAndLoneHalves) {
  struct Case {
    const char* units;
    const char* utf8;
    bool lone;
  };
  const Case cases[] = {
      {"", "", false},
      {"0041042F20AC", "41D0AFE282AC", false},   // one, two and three bytes
      {"D83DDE00", "F09F9880", false},           // a pair: one character of four bytes
      {"DBFFDFFF", "F48FBFBF", false},           // the last character, U+10FFFF
      {"0041D800", "41EDA080", true},            // a first half at the very end
      {"D8000041", "EDA08041", true},            // a first half before no second
      {"D800D83DDE00", "EDA080F09F9880", true},  // a first half before a pair
      {"DC000041", "EDB08041", true},            // a second half alone
      {"DE00D83D", "EDB880EDA0BD", true},        // the halves the wrong way round
      {"FFFD", "EFBFBD", false},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(utf16::toUtf8(std::u16string_view(unitsOf(c.units)), out), !c.lone) << c.units;
    EXPECT_EQ(hexOf(out), c.utf8) << c.units;
    // Given a unit at a time, with the end said apart, the decoder says the same.
    std::string pieces;
    bool lone = false;
    const auto take = [&](char32_t ch, bool isLone) {
      lone |= isLone;
      utf8::append(pieces, ch);
    };
    utf16::Decoder decoder;
    for (const char16_t u : unitsOf(c.units)) decoder.add(u, take);
    const std::string beforeEnd = pieces;
    decoder.end(take);
    EXPECT_EQ(hexOf(pieces), c.utf8) << c.units;
    EXPECT_EQ(lone, c.lone) << c.units;
    // What end() adds is a first half that was still waiting, and only that.
    const bool waiting =
        std::string_view(c.units).size() >= 4 && utf16::isFirstHalf(unitsOf(c.units).back());
    EXPECT_EQ(pieces.size() - beforeEnd.size(), waiting ? 3u : 0u) << c.units;
  }
}

TEST(Utf16, FromUtf8InvalidBytesAndHalves) {
  struct Case {
    const char* utf8;
    const char* units;
    bool valid;
  };
  const Case cases[] = {
      {"", "", true},
      {"41D0AFE282AC", "0041042F20AC", true},
      {"F09F9880", "D83DDE00", true},
      {"EDA080", "D800", false},                // a lone half travels back as itself
      {"EDB08041", "DC000041", false},          // a second half too
      {"41FF42", "0041FFFD0042", false},        // a byte that begins nothing
      {"C0AF", "FFFDFFFD", false},              // an overlong form
      {"F4908080", "FFFDFFFDFFFDFFFD", false},  // above U+10FFFF
      {"41D0", "0041FFFD", false},              // cut short at the end
      {"41E282", "0041FFFD", false},
  };
  for (const Case& c : cases) {
    std::u16string out;
    EXPECT_EQ(utf16::toUtf16(bytesOf(c.utf8), out), c.valid) << c.utf8;
    EXPECT_EQ(hexOf(out), c.units) << c.utf8;
  }
}

TEST(Utf16, PiecesLeaveAnIncompleteCharacterForTheBytesThatComplete) {
  char16_t room[4];
  bool invalid = false;
  // "Ж" then the first two bytes of "€": the euro waits.
  const std::string bytes = bytesOf("D096E282");
  utf16::Piece p = utf16::toUtf16<char16_t>(bytes, room, invalid);
  EXPECT_EQ(p.used, 2u);
  EXPECT_EQ(p.units, 1u);
  EXPECT_FALSE(invalid);
  // A character goes in only while there is room for two units: a pair is
  // never cut.
  p = utf16::toUtf16<char16_t>(bytesOf("41F09F9880"), std::span(room, 2), invalid);
  EXPECT_EQ(p.used, 1u);
  EXPECT_EQ(p.units, 1u);
  p = utf16::toUtf16<char16_t>(bytesOf("41F09F9880"), std::span(room, 3), invalid);
  EXPECT_EQ(p.used, 5u);
  EXPECT_EQ(hexOf(std::u16string_view(room, p.units)), "0041D83DDE00");
  EXPECT_FALSE(invalid);
}

TEST(Utf16, EveryUnitSequenceComesBackThroughUtf8) {
  std::mt19937 rng(31);
  for (int i = 0; i < 20000; ++i) {
    std::u16string units;
    const auto length = rng() % 8;
    for (unsigned j = 0; j < length; ++j) {
      // Halves often, as they are what the rule is about.
      const auto r = rng();
      units += static_cast<char16_t>(r % 3 == 0 ? 0xD800 + (r >> 2) % 0x800 : (r >> 2) % 0x10000);
    }
    const std::string utf8 = utf16::toUtf8(std::u16string_view(units));
    EXPECT_EQ(hexOf(utf16::toUtf16<char16_t>(utf8)), hexOf(units)) << hexOf(utf8);
  }
}

TEST(Utf8, DecodesOnlyTheShortestFormOfACharacter) {
  struct Case {
    const char* bytes;
    utf8::Decoded::Status status;
    char32_t character;
  };
  using Status = utf8::Decoded::Status;
  const Case cases[] = {
      {"41", Status::Whole, 0x41},
      {"D0AF", Status::Whole, 0x42F},
      {"F48FBFBF", Status::Whole, 0x10FFFF},
      {"EDA080", Status::Invalid, 0},  // a surrogate half
      {"C0AF", Status::Invalid, 0},
      {"F4908080", Status::Invalid, 0},
      {"80", Status::Invalid, 0},
      {"E282", Status::Incomplete, 0},
      {"", Status::Incomplete, 0},
  };
  for (const Case& c : cases) {
    const utf8::Decoded d = utf8::decode(bytesOf(c.bytes));
    EXPECT_EQ(d.status, c.status) << c.bytes;
    if (c.status == Status::Whole) {
      EXPECT_EQ(d.character, c.character) << c.bytes;
      EXPECT_EQ(utf8::encode(d.character), bytesOf(c.bytes)) << c.bytes;
    }
  }
}

}  // namespace
