/*
 * Checks how braille cells are numbered, turned into plain characters and kept by the console. The
 * first two tests call the conversion functions directly, the second with cells drawn as text
 * through pattern_of. The other two write braille cells through a TextConsole on a MemoryBackend,
 * then read the rows back as text and look at the braille mark of single cells.
 */
#include "console/braille.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/memory_backend.h"
#include "console/text_console.h"

namespace quarrix {
namespace {

// A cell's dots drawn as four rows of two characters, '#' for a raised dot.
std::uint8_t pattern_of(const std::vector<std::string>& rows) {
  // Needs four rows of at least two characters. With "##" on top and the rest empty, dots (0,0)
  // and (1,0) give 0x01 | 0x08 = 0x09.
  std::uint8_t p = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x)
      if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#')
        p |= braille_dot(x, y);
  return p;
}

TEST(Braille, DotsFollowTheCharacterSetsNumbering) {
  // Dots 1-3 down the left, 4-6 down the right, 7 and 8 on the bottom row.
  struct Case {
    int x, y;
    char32_t code_point;
  };
  // A dot is one bit above U+2800. The bottom row holds 0x40 and 0x80, so counting the bits
  // straight down each column would give wrong characters.
  const Case cases[] = {{0, 0, U'\u2801'}, {0, 1, U'\u2802'}, {0, 2, U'\u2804'}, {1, 0, U'\u2808'},
                        {1, 1, U'\u2810'}, {1, 2, U'\u2820'}, {0, 3, U'\u2840'}, {1, 3, U'\u2880'}};
  for (const Case& c : cases)
    EXPECT_EQ(braille_code_point(braille_dot(c.x, c.y)), c.code_point) << c.x << "," << c.y;
}

TEST(Braille, LookAlikesFollowTheStrokeInTheCell) {
  struct Case {
    const char* name;
    std::vector<std::string> dots;
    char expected;
  };
  // The shape decides, not the number of dots: two dots in one column are '|' even with a gap, a
  // single step to the other column is a slash, and a branch or a zigzag is '+'.
  const std::vector<Case> cases = {
      {"no dots", {"..", "..", "..", ".."}, ' '},
      {"one dot", {"..", ".#", "..", ".."}, '.'},
      {"one dot low", {"..", "..", "..", "#."}, '.'},
      {"level stroke on top", {"##", "..", "..", ".."}, '-'},
      {"level stroke at the bottom", {"..", "..", "..", "##"}, '-'},
      {"thick level stroke", {"..", "##", "##", ".."}, '-'},
      {"column on the left", {"#.", "#.", "#.", "#."}, '|'},
      {"two dots in the right column", {"..", ".#", ".#", ".."}, '|'},
      {"two dots far apart in a column", {"#.", "..", "..", "#."}, '|'},
      {"45 degrees falling", {"#.", ".#", "..", ".."}, '\\'},
      {"45 degrees rising", {".#", "#.", "..", ".."}, '/'},
      {"steep falling", {"#.", "#.", ".#", ".#"}, '\\'},
      {"steep rising", {".#", ".#", "#.", "#."}, '/'},
      {"shallow step falling", {"..", "#.", ".#", ".."}, '\\'},
      {"corner", {"#.", "#.", "#.", "##"}, '+'},
      {"tee", {"##", "#.", "#.", "#."}, '+'},
      {"crossing", {"#.", "##", "#.", "#."}, '+'},
      {"full cell", {"##", "##", "##", "##"}, '+'},
      {"zigzag", {"#.", ".#", ".#", "#."}, '+'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(braille_look_alike(pattern_of(c.dots)), c.expected) << c.name;
}

class BrailleConsole : public ::testing::Test {
 protected:
  // Must stay above con, which is built on it: members are made in the order of declaration.
  MemoryBackend backend;
  TextConsole con{backend, true};
};

TEST_F(BrailleConsole, DumpsBrailleCellsAsBrailleCharactersAndKeepsThemAtTheRowsEnd) {
  con.write_at(3, 1, "ab");
  const std::vector<Cell> cells = {braille_cell(0x01, 0x0F), braille_cell(0xFF, 0x04),
                                   Cell{0xC4, 0x07}};
  con.write_cells(3, 3, cells);
  // The last cell of a row: trailing blanks are trimmed, a braille cell is not blank.
  con.write_cells(4, 80, std::vector<Cell>{braille_cell(0x80, 0x07)});
  // Patterns 0x01 and 0xFF become U+2801 and U+28FF, while 0xC4, not marked as braille, goes
  // through the code page to U+2500.
  EXPECT_EQ(con.row_text(3), "ab\u2801\u28FF\u2500");
  EXPECT_EQ(con.row_text(4), std::string(79, ' ') + "\u2880");
  // The pattern is what reading the cell back gives, with the attribute.
  EXPECT_EQ(con.cell_char(3, 4), 0xFF);
  EXPECT_EQ(con.cell_attr(3, 4), 0x04);
  EXPECT_TRUE(con.grid().at(3, 4).braille);
}

TEST_F(BrailleConsole, OrdinaryWritesAndClearingMakeBrailleCellsOrdinaryAgain) {
  // Of these four cells the write takes column 1 and the blank takes column 2, so two U+2809
  // remain.
  con.write_cells(5, 1, std::vector<Cell>(4, braille_cell(0x09, 0x0F)));
  con.write_at(5, 1, "x");
  con.blank(5, 2, 1);
  EXPECT_EQ(con.row_text(5), "x \u2809\u2809");
  EXPECT_FALSE(con.grid().at(5, 1).braille);
  EXPECT_FALSE(con.grid().at(5, 2).braille);
  con.clear();
  EXPECT_EQ(con.row_text(5), "");
}

}  // namespace
}  // namespace quarrix
