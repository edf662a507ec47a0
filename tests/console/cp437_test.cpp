/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions: first over the
 * whole byte range, then for chosen glyphs and two short strings.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace quarrix {
namespace {

TEST(Cp437, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  // Byte 0 shows as a blank, like the space itself.
  EXPECT_EQ(std::uint32_t{cp437_to_unicode(0)}, std::uint32_t{U' '});
  // Starts at 1 because bytes 0 and 32 both give a space: with 0 in the set, 32 would fail as a
  // duplicate, and a space can lead back to one byte only.
  for (int b = 1; b < 256; ++b) {
    const char32_t cp = cp437_to_unicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second)
        << "byte " << b << " shares U+" << std::hex << std::uint32_t{cp};
    EXPECT_EQ(unicode_to_cp437(cp), b) << "byte " << b;
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "byte " << b << " is a control";
  }
  // The euro sign is not in the code page. The answer -1 lies outside 0 to 255, so it cannot be
  // taken for a byte.
  EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);
}

TEST(Cp437, GlyphsOfTheScreensAreTheirUnicodeCharacters) {
  const struct {
    std::uint8_t byte;
    char32_t cp;
  } glyphs[] = {
      {0xC9, U'\u2554'}, {0xBB, U'\u2557'}, {0xC8, U'\u255A'}, {0xBC, U'\u255D'}, {0xCD, U'\u2550'},
      {0xBA, U'\u2551'}, {0xCC, U'\u2560'}, {0xB5, U'\u2561'}, {0xC7, U'\u255F'}, {0xB6, U'\u2562'},
      {0xC4, U'\u2500'}, {0xB3, U'\u2502'}, {0xDA, U'\u250C'}, {0xBF, U'\u2510'}, {0xC0, U'\u2514'},
      {0xD9, U'\u2518'}, {0xB4, U'\u2524'}, {0xC3, U'\u251C'}, {0xB1, U'\u2592'}, {0x10, U'\u25BA'},
      {0x18, U'\u2191'}, {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0xF9, U'\u2219'},
      {0x82, U'\u00E9'}, {0xE3, U'\u03C0'}, {0x7F, U'\u2302'},
  };
  for (const auto& g : glyphs)
    EXPECT_EQ(std::uint32_t{cp437_to_unicode(g.byte)}, std::uint32_t{g.cp})
        << "byte " << int(g.byte);
  // Each of these glyphs is one byte in the code page and three in UTF-8, so the string grows from
  // 3 bytes to 9 and shrinks again on the way back.
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xB5"), "\u2554\u2550\u2561");
  EXPECT_EQ(utf8_to_cp437("\u2554\u2550\u2561 Q"), "\xC9\xCD\xB5 Q");
}

}  // namespace
}  // namespace quarrix
