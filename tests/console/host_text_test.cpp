#include "console/host_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/locale_guard.h"

namespace quarrix {
namespace {

struct Row {
  const char* locale;
  std::string text;  // host bytes
  std::vector<std::string> characters;
  std::string shown;  // code page 437
};

TEST(HostText, CharactersAndGlyphsAsTheLocaleDecodesThem) {
  const Row rows[] = {
      {"C.UTF-8", "E1L1.MAP", {"E", "1", "L", "1", ".", "M", "A", "P"}, "E1L1.MAP"},
      {"C.UTF-8",
       "N\xC3\xA4me \xC3\xA9",
       {"N", "\xC3\xA4", "m", "e", " ", "\xC3\xA9"},
       "N\x84me \x82"},
      // A box glyph and a Greek letter the screen has; a character it has not.
      {"C.UTF-8",
       "\xE2\x95\x94\xCE\xB1\xE2\x82\xAC",
       {"\xE2\x95\x94", "\xCE\xB1", "\xE2\x82\xAC"},
       "\xC9\xE0?"},
      // Bytes that are no UTF-8: each is a character of its own, shown as a mark.
      {"C.UTF-8", "caf\xE9", {"c", "a", "f", "\xE9"}, "caf?"},
      {"C.UTF-8", "\xC3(", {"\xC3", "("}, "?("},
      {"C.UTF-8", "x\xE2\x95", {"x", "\xE2", "\x95"}, "x??"},
      // Control characters are no glyphs of a name.
      {"C.UTF-8", "a\tb", {"a", "\t", "b"}, "a?b"},
      // Without a multibyte character set, every byte above 127 is undecodable.
      {"C", "N\xC3\xA4me", {"N", "\xC3", "\xA4", "m", "e"}, "N??me"},
      {"C", "plain", {"p", "l", "a", "i", "n"}, "plain"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.locale) + ": " + row.text);
    const LocaleGuard locale(row.locale);
    EXPECT_EQ(host_characters(row.text), row.characters);
    EXPECT_EQ(host_text_to_cp437(row.text), row.shown);
    std::string glyphs;
    for (const auto& c : host_characters(row.text))
      glyphs += host_glyph(c);
    EXPECT_EQ(glyphs, row.shown);
  }
}

TEST(HostText, TypedKeysBecomeTheLocalesBytes) {
  {
    const LocaleGuard utf8("C.UTF-8");
    EXPECT_EQ(host_bytes_of_cp437('a'), "a");
    EXPECT_EQ(host_bytes_of_cp437(' '), " ");
    EXPECT_EQ(host_bytes_of_cp437(0x82), "\xC3\xA9");      // é
    EXPECT_EQ(host_bytes_of_cp437(0xC9), "\xE2\x95\x94");  // the corner of a double frame
    EXPECT_EQ(host_bytes_of_cp437(9), "");                 // a control code is no character
  }
  const LocaleGuard plain("C");
  EXPECT_EQ(host_bytes_of_cp437('a'), "a");
  EXPECT_EQ(host_bytes_of_cp437(0x82), "");  // no way to write it in this locale
}

TEST(HostText, AnyTypedCharacterBecomesTheLocalesBytes) {
  {
    const LocaleGuard utf8("C.UTF-8");
    EXPECT_EQ(host_bytes_of_key(character_key(0x142)), "\xC5\x82");  // l with a stroke
    EXPECT_EQ(host_bytes_of_key(character_key(0x1F600)), "\xF0\x9F\x98\x80");
    EXPECT_EQ(host_bytes_of_key(ordinary_key(0x82)), "\xC3\xA9");
    EXPECT_EQ(host_bytes_of_key(ordinary_key('~')), "~");
    EXPECT_EQ(host_bytes_of_key(ordinary_key(key::backspace)), "");
    EXPECT_EQ(host_bytes_of_key(extended_key(scan::del)), "");
    // Shown, it has no glyph of the code page.
    EXPECT_EQ(host_text_to_cp437("\xC5\x82"
                                 "a"),
              "?a");
  }
  const LocaleGuard plain("C");
  EXPECT_EQ(host_bytes_of_key(character_key(0x142)), "");
}

}  // namespace
}  // namespace quarrix
