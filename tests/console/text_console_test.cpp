#include "console/text_console.h"

#include <gtest/gtest.h>

#include "console/key_script.h"
#include "console/memory_backend.h"

namespace quarrix {
namespace {

TEST(TextConsole, WritesWrapToNextRowAndScrollBelowLastRow) {
  MemoryBackend backend;
  TextConsole con(backend, true);
  con.set_colours(14, 1);
  con.write_at(1, 79, "abc");
  EXPECT_EQ(con.cell_char(1, 80), 'b');
  EXPECT_EQ(con.cell_char(2, 1), 'c');
  EXPECT_EQ(con.cell_attr(2, 1), 14 + 16 * 1);
  con.write_at(25, 80, "xy");
  // 'x' sits in the last cell; 'y' scrolled the screen up one row.
  EXPECT_EQ(con.cell_char(24, 80), 'x');
  EXPECT_EQ(con.cell_char(25, 1), 'y');
  EXPECT_EQ(con.cell_char(1, 1), 'c');
}

TEST(TextConsole, RefusesPositionsAndColoursOutsideTheScreen) {
  MemoryBackend backend;
  TextConsole con(backend, true);
  EXPECT_THROW(con.move(0, 1), ConsoleError);
  EXPECT_THROW(con.move(26, 1), ConsoleError);
  EXPECT_THROW(con.move(1, 81), ConsoleError);
  EXPECT_THROW(con.set_colours(32, 0), ConsoleError);
  EXPECT_THROW(con.set_colours(0, 16), ConsoleError);
  con.set_colours(16 + 4, 9);  // blinking red on light blue: background keeps three bits
  EXPECT_EQ(con.attribute(), 0x80 | 4 | (1 << 4));
}

TEST(TextConsole, ScriptKeysAnswerWaitsAndOnlyTypedAheadKeysAnswerPolls) {
  MemoryBackend backend;
  TextConsole con(backend, true);
  con.queue_script(parse_key_script("Enter !Esc \"q\""));
  EXPECT_FALSE(con.poll_key().has_value());
  EXPECT_EQ(con.wait_key(), ordinary_key(13));
  EXPECT_EQ(con.poll_key(), ordinary_key(27));
  EXPECT_EQ(con.wait_key(), ordinary_key('q'));
  EXPECT_THROW(con.wait_key(), ScriptExhausted);
}

TEST(KeyScript, ParsesNamesQuotesCommentsAndRefusesUnknownNames) {
  const auto keys = parse_key_script("Down F10 Alt+2 Alt+O # comment \"\n \"a\\\"\" Del");
  ASSERT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys[0].key, extended_key(80));
  EXPECT_EQ(keys[1].key, extended_key(68));
  EXPECT_EQ(keys[2].key, extended_key(121));
  EXPECT_EQ(keys[3].key, extended_key(24));
  EXPECT_EQ(keys[4].key, ordinary_key('a'));
  EXPECT_EQ(keys[5].key, ordinary_key('"'));
  EXPECT_EQ(keys[6].key, extended_key(83));
  EXPECT_THROW(parse_key_script("Enter Shift+Up"), KeyScriptError);
  EXPECT_THROW(parse_key_script("\"open"), KeyScriptError);
}

}  // namespace
}  // namespace quarrix
