// The plan view in a real terminal: its colours read back from the pane under each colour
// level the terminal may offer, and its look-alikes where the locale has no braille.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux/screen_looks.h"
#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

// The sample map fitted whole (Home): 32 map units a dot, centred on 0, 0. The rooms'
// top walls run along row 8 and their bottom walls along row 16; the walls at x = -2048,
// -1024, 0, 1024 and 2048 run down columns 9, 25, 41, 57 and 73.
struct Place {
  int row;
  int col;
};
constexpr Place k_sector_0_wall{10, 9};    // room 0's outer wall: the current sector's
constexpr Place k_two_sided_wall{10, 41};  // between rooms 1 and 2
constexpr Place k_one_sided_wall{10, 73};  // room 3's outer wall
constexpr Place k_sprite{10, 30};          // sprite 2
constexpr Place k_inside_room{10, 35};
constexpr Place k_centre{12, 41};
constexpr Place k_start{10, 11};

bool looks_alike(const CellLook& a, const CellLook& b) {
  return a.text_colour() == b.text_colour() && a.paper_colour() == b.paper_colour() &&
         a.bold == b.bold;
}

class PlanViewColours : public ColourLevelTest {};

TEST_P(PlanViewColours, WallsOfEachKindTheCurrentSectorAndTheCentreLookApart) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  t.use_term(GetParam().term);
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  t.keys("F6");
  ASSERT_TRUE(t.wait_for("under centre:")) << t.screen();
  t.keys("Home");
  ASSERT_TRUE(t.wait_for("32 units/dot")) << t.screen();
  const auto looks = screen_looks(t.coloured_screen());
  const auto at = [&](Place p) {
    const auto row = static_cast<std::size_t>(p.row - 1);
    const auto col = static_cast<std::size_t>(p.col - 1);
    return row < looks.size() && col < looks[row].size() ? looks[row][col] : CellLook{};
  };
  const CellLook current = at(k_sector_0_wall);
  const CellLook red = at(k_two_sided_wall);
  const CellLook white = at(k_one_sided_wall);
  const CellLook blank = at(k_inside_room);
  EXPECT_EQ(current.glyph, "\u2847") << t.screen();
  EXPECT_EQ(red.glyph, "\u2847") << t.screen();
  EXPECT_EQ(white.glyph, "\u2847") << t.screen();
  EXPECT_EQ(at(k_start).glyph, "@") << t.screen();
  // The highlight stands out by its colours or by reverse video, never by bold alone.
  for (const CellLook& other : {red, white, blank})
    EXPECT_TRUE(current.text_colour() != other.text_colour() ||
                current.paper_colour() != other.paper_colour())
        << describe(current) << " looks like " << describe(other);
  EXPECT_NE(current.text_colour(), current.paper_colour()) << describe(current);
  EXPECT_FALSE(looks_alike(white, red)) << describe(white) << " and " << describe(red);
  const CellLook centre = at(k_centre);
  EXPECT_NE(centre.paper_colour(), blank.paper_colour()) << describe(centre);
  if (std::string(GetParam().colours) != "none") {
    EXPECT_NE(white.text_colour(), red.text_colour()) << describe(white) << describe(red);
    EXPECT_NE(at(k_sprite).text_colour(), white.text_colour()) << describe(at(k_sprite));
  }
  if (std::string(GetParam().colours) == "sixteen") {
    // Palette white, red, light green on red, light cyan, yellow: as SGR colours.
    EXPECT_EQ(white.fg, 15) << describe(white);
    EXPECT_EQ(red.fg, 1) << describe(red);
    EXPECT_EQ(current.fg, 10) << describe(current);
    EXPECT_EQ(current.bg, 1) << describe(current);
    EXPECT_EQ(at(k_sprite).fg, 14) << describe(at(k_sprite));
    EXPECT_EQ(at(k_start).fg, 11) << describe(at(k_start));
  }
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  t.keys("q");
  EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

INSTANTIATE_TEST_SUITE_P(ColourLevels,
                         PlanViewColours,
                         ::testing::Values(ColourLevel{"tmux-256color", "sixteen"},
                                           ColourLevel{"xterm", "eight"},
                                           ColourLevel{"vt100", "none"}),
                         colour_level_name);

TEST(PlanViewLookAlikes, WithoutBrailleTheWallsAreDrawnInAscii) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed";
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  t.use_locale("C");
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  t.keys("F6");
  t.keys("Home");
  ASSERT_TRUE(t.wait_for("32 units/dot")) << t.screen();
  const std::string screen = t.screen();
  std::vector<std::string> rows;
  for (std::size_t from = 0, nl; (nl = screen.find('\n', from)) != std::string::npos; from = nl + 1)
    rows.push_back(screen.substr(from, nl - from));
  ASSERT_GE(rows.size(), 16u) << screen;
  // Top walls as a line of dashes from column 10 on, side walls as bars.
  EXPECT_EQ(rows[7].substr(9, 15), std::string(15, '-')) << screen;
  EXPECT_EQ(rows[9].substr(8, 1), "|") << screen;
  EXPECT_EQ(rows[9].substr(72, 1), "|") << screen;
  for (const unsigned char c : screen)
    EXPECT_LT(c, 0x80) << "not ASCII: " << screen;
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("Basic MAP information:")) << t.screen();
  t.keys("q");
  EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

}  // namespace
}  // namespace quarrix
