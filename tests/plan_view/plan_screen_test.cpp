/*
 * Checks the plan view of a map, both by driving PlanScreen directly and by running the whole key
 * loop with run_plan_view. Map bytes come from the map maker or from a MapBuilder; a PlanBench
 * opens them with a working copy on a memory console. Direct tests change the view by steps, pans
 * and zooms and must call draw before they read cells or dots. Key tests queue a script first,
 * then compare the result and the restored screen. Expected places are mostly computed through the
 * screen's own view, so they follow its centre and scale.
 */
#include "plan_view/plan_screen.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "console/braille.h"
#include "plan_view/plan_fixture.h"
#include "support/map_builder.h"

namespace quarrix {
namespace {

// The first argument of attr is the text colour and the second the background. Of these four only
// the highlight has a background other than black.
constexpr std::uint8_t k_highlight = attr(10, 4);
constexpr std::uint8_t k_white_on_black = attr(15, 0);
constexpr std::uint8_t k_red_on_black = attr(4, 0);
constexpr std::uint8_t k_sprite_colour = attr(11, 0);

using RowCol = std::pair<int, int>;

// The screen cell (row, column from 1) of a map point.
RowCol cell_of(const PlanScreen& s, std::int64_t x, std::int64_t y) {
  // A cell holds 2 dots across and 4 down: dot (5, 9) lies in row 9/4+1 = 3, column 5/2+1 = 3. The
  // point must be on the canvas, since division rounds towards zero and dot -1 would pass for
  // column 1.
  const DotPoint d = s.view().to_dots(x, y);
  return {static_cast<int>(d.y / 4) + 1, static_cast<int>(d.x / 2) + 1};
}

// Scans all 25 rows, the status row included, so comparing the result with an expected set also
// catches stray cells anywhere on the screen.
std::set<RowCol> cells_with(const TextConsole& con, std::uint8_t attribute) {
  std::set<RowCol> found;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (con.cell_attr(r, c) == attribute)
        found.insert({r, c});
  return found;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own bench and no
// queued keys or moves carry over.
class SamplePlan : public ::testing::Test {
 protected:
  PlanBench bench{tool_map("sample")};
};

TEST_F(SamplePlan, ColoursWallsByTheirSidesAndHighlightsTheCurrentWall) {
  // Wall 1 is room 0's right edge, shared with room 1.
  PlanScreen s(bench.con, bench.doc, ObjectType::wall, 1);
  s.draw();
  const RowCol top = cell_of(s, -1024, -512);
  const RowCol bottom = cell_of(s, -1024, 512);
  const RowCol centre = cell_of(s, s.view().centre_x, s.view().centre_y);
  std::set<RowCol> wall;
  // The wall is vertical, so its cells share one column. The centre cell is left out because the
  // centre mark gives it another background.
  for (int r = top.first; r <= bottom.first; ++r)
    if (RowCol{r, top.second} != centre)
      wall.insert({r, top.second});
  // Keeps the comparison below from passing on a nearly empty set. At 16 units to a dot the
  // 1024-unit wall is 64 dots long, about 16 rows.
  ASSERT_GT(wall.size(), 4u);
  EXPECT_EQ(cells_with(bench.con, k_highlight), wall);
  // The centre mark sits on the wall's middle: the wall's colour on blue.
  EXPECT_EQ(centre, cell_of(s, -1024, 0));
  EXPECT_EQ(bench.con.cell_attr(centre.first, centre.second), attr(10, 1));

  const RowCol left_wall = cell_of(s, -2048, 0);  // room 0's outer wall, one-sided
  EXPECT_EQ(bench.con.cell_attr(left_wall.first, left_wall.second), k_white_on_black);
  EXPECT_TRUE(bench.con.grid().at(left_wall.first, left_wall.second).braille);
  const RowCol shared = cell_of(s, 0, 0);  // between rooms 1 and 2
  EXPECT_EQ(bench.con.cell_attr(shared.first, shared.second), k_red_on_black);
  // Only the first 51 characters are compared, exactly the length of the expected text; whatever
  // follows on the row is left open.
  EXPECT_EQ(bench.con.row_text(24).substr(0, 51),
            " x -1024  y 0   16 units/dot   under centre: wall 1");
}

TEST_F(SamplePlan, ASectorIsHighlightedWithAllItsLoopsAndFitted) {
  PlanScreen s(bench.con, bench.doc, ObjectType::sector, 0);
  s.draw();
  // Room 0's outer loop and its pillar, all of them; nothing of the other rooms.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {-2048, 0}, {-1536, -512}, {-1536, 512}, {-1664, 0}, {-1408, 0}, {-1536, -128}})
    EXPECT_EQ(bench.con.cell_attr(cell_of(s, x, y).first, cell_of(s, x, y).second), k_highlight)
        << x << ", " << y;
  // The middle of room 1's top wall, which is one-sided and so keeps its plain colour.
  const RowCol room1 = cell_of(s, -512, -512);
  EXPECT_EQ(bench.con.cell_attr(room1.first, room1.second), k_white_on_black);
  // The whole room is on the canvas, and a closer view would not hold it.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-2048, -512}, {-1024, 512}}) {
    const DotPoint d = s.view().to_dots(x, y);
    // The canvas is 160 by 92 dots: 80 columns of 2 and 23 rows of 4, which leaves rows 24 and 25
    // free.
    EXPECT_TRUE(d.x >= 0 && d.x < 160 && d.y >= 0 && d.y < 92) << x << ", " << y;
  }
  // A copy of the view, so the screen keeps its own. One shift less halves the units per dot: the
  // room's 1024 units would go from 64 dots to 128, more than the 92 there are, and its top edge
  // leaves the canvas.
  PlanView closer = s.view();
  --closer.scale_shift;
  EXPECT_LT(closer.to_dots(-1536, -512).y, 1);
}

TEST_F(SamplePlan, SpritesAreDotsTheCurrentOneHighlightedAndTheStartIsMarked) {
  PlanScreen s(bench.con, bench.doc, ObjectType::sprite, 1);
  s.draw();
  const RowCol current = cell_of(s, -1200, 300);
  // The view opens centred on the current sprite, so its cell carries the centre mark's background
  // and not the highlight.
  EXPECT_EQ(current, cell_of(s, s.view().centre_x, s.view().centre_y));
  EXPECT_EQ(bench.con.cell_attr(current.first, current.second), attr(10, 1));
  const RowCol other = cell_of(s, -700, -200);  // sprite 2
  EXPECT_EQ(bench.con.cell_attr(other.first, other.second), k_sprite_colour);
  const DotPoint d = s.view().to_dots(-700, -200);
  // Equality with a single-dot pattern shows that nothing else was drawn in this cell. The
  // remainders give the dot's place inside it.
  EXPECT_EQ(bench.con.cell_char(other.first, other.second), braille_dot(d.x % 2, d.y % 4));
  // Sprite 0 stands on the start position: the start's mark is what shows.
  const RowCol start = cell_of(s, -1900, -300);
  EXPECT_EQ(bench.con.cell_char(start.first, start.second), '@');
  EXPECT_EQ(bench.con.cell_attr(start.first, start.second), attr(14, 0));
  // The mark is an ordinary character, so the cell must not be flagged as braille.
  EXPECT_FALSE(bench.con.grid().at(start.first, start.second).braille);

  s.step(1);
  s.draw();
  // The step moved the centre, so both cells are worked out again from the new view.
  const RowCol next = cell_of(s, -700, -200);
  const RowCol previous = cell_of(s, -1200, 300);
  EXPECT_EQ(cells_with(bench.con, k_highlight).size(), 0u) << "sprite 2 is under the centre";
  EXPECT_EQ(bench.con.cell_attr(next.first, next.second), attr(10, 1));
  EXPECT_EQ(bench.con.cell_attr(previous.first, previous.second), k_sprite_colour);
}

TEST_F(SamplePlan, HomeShowsEveryCornerEverySpriteAndTheStart) {
  PlanScreen s(bench.con, bench.doc, ObjectType::wall, 0);
  s.fit_map();
  s.draw();
  std::vector<std::pair<int, int>> points = {{-1900, -300}, {-1200, 300}, {-700, -200},
                                             {-300, 400},   {200, -450},  {500, 0},
                                             {1300, 100},   {1800, -400}};
  // Adds two opposite corners of each of the four rooms, which lie side by side 1024 units apart:
  // k = 3 gives (1024, -512) and (2048, 512).
  for (int k = 0; k < 4; ++k)
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-2048, -512}, {-1024, 512}})
      points.push_back({x + 1024 * k, y});
  for (const auto& [x, y] : points) {
    const DotPoint d = s.view().to_dots(x, y);
    // Tighter than the canvas by one dot on each side, so the fit has to leave a margin.
    EXPECT_TRUE(d.x >= 1 && d.x <= 158 && d.y >= 1 && d.y <= 90) << x << ", " << y;
  }
  EXPECT_EQ(s.view().centre_x, 0);
  // The rooms are 4096 units wide. At 16 units to a dot they would need 256 dots, at 32 they need
  // 128, so 32 is the closest scale that fits.
  EXPECT_EQ(s.view().scale(), 32);
}

// The console as a screen shows it, to compare two moments.
std::string screen_of(const TextConsole& con) {
  // The braille flag is part of the picture, since the same character byte shows differently with
  // and without it. Cursor and current colours are not included.
  std::string s;
  for (const Cell& c : con.grid().cells) {
    s += static_cast<char>(c.ch);
    s += static_cast<char>(c.attr);
    s += c.braille ? 'b' : ' ';
  }
  return s;
}

TEST_F(SamplePlan, ZoomAndPanThereAndBackGiveTheSamePicture) {
  PlanScreen s(bench.con, bench.doc, ObjectType::sector, 2);
  s.draw();
  const std::string before = screen_of(bench.con);
  const PlanView view = s.view();
  s.zoom_in();
  s.draw();
  // This check and the one after the pan show that the picture does change in between; without
  // them the final equality would also hold if draw did nothing.
  EXPECT_NE(screen_of(bench.con), before);
  EXPECT_EQ(s.view().scale_shift, view.scale_shift - 1);
  // Zooming back comes before the pan, because a pan is measured in dots and covers a different
  // distance at another scale.
  s.zoom_out();
  s.pan(1, 0);
  s.draw();
  EXPECT_NE(screen_of(bench.con), before);
  // One pan step is 40 dots, a quarter of the canvas width.
  EXPECT_EQ(s.view().centre_x, view.centre_x + 40 * view.scale());
  // Takes back the step to the right and adds one down, which the next call takes back in turn.
  s.pan(-1, 1);
  s.pan(0, -1);
  s.draw();
  EXPECT_EQ(s.view(), view);
  EXPECT_EQ(screen_of(bench.con), before);
}

TEST_F(SamplePlan, StepsWrapAtBothEndsAndKeepTheScale) {
  // The sample has 20 walls, so 19 is the last one.
  PlanScreen s(bench.con, bench.doc, ObjectType::wall, 19);
  // Moves the scale away from the fitted one, so a step that fitted the view again would be
  // noticed.
  s.zoom_out();
  const int shift = s.view().scale_shift;
  s.step(1);
  EXPECT_EQ(s.object(), 0);
  EXPECT_EQ(s.view().scale_shift, shift);
  // The step centres on the middle of wall 0, which runs along room 0's top: x is (-2048 - 1024) /
  // 2 = -1536.
  EXPECT_EQ(s.view().centre_x, (-2048 + -1024) / 2);
  EXPECT_EQ(s.view().centre_y, -512);
  // Two steps back from wall 0: the first wraps to 19, the second reaches 18.
  s.step(-1);
  s.step(-1);
  EXPECT_EQ(s.object(), 18);
}

// One run of the key loop: the type and number it starts on, the key script, and how it must end.
// The expected object counts only when chosen is true.
struct KeyCase {
  const char* name;
  ObjectType type;
  int object;
  const char* keys;
  bool chosen;
  int expected;
};

TEST_F(SamplePlan, KeysEndTheViewOnTheObjectUnderTheCentreOrAsItWas) {
  // The sector cases rest on the view opening at the middle of the room. For room 0 that is
  // (-1536, 0), inside the pillar, so Enter falls back to the current sector. Right moves 40 dots
  // of 16 units, 640 in all, to x = -896, which lies in room 1. In the last case the first Enter
  // only closes the keys box and the second ends the view.
  const std::vector<KeyCase> cases = {
      {"Esc", ObjectType::wall, 3, "Esc", false, 0},
      {"F6", ObjectType::wall, 3, "F6", false, 0},
      {"Esc after moving about and the keys box", ObjectType::sector, 1,
       "Tab Right \"++-\" Home Down F1 Space Left Esc", false, 0},
      {"unlisted keys do nothing", ObjectType::wall, 3, "\"xQ\" Ins F5 Alt+2 Enter", true, 3},
      {"Enter on a wall shared with another: the current one", ObjectType::wall, 11, "Enter", true,
       11},
      {"Tab", ObjectType::wall, 1, "Tab Enter", true, 2},
      {"PgDn", ObjectType::wall, 1, "PgDn Enter", true, 2},
      {"Shift+Tab wraps", ObjectType::wall, 0, "Shift+Tab Enter", true, 19},
      {"PgUp", ObjectType::wall, 5, "PgUp Enter", true, 4},
      {"a pillar's wall", ObjectType::wall, 4, "Enter", true, 4},
      {"a pan into the next room", ObjectType::sector, 0, "Right Enter", true, 1},
      {"in the pillar no sector holds the centre: the current one", ObjectType::sector, 0,
       "Tab Shift+Tab Enter", true, 0},
      {"the nearest sprite after a pan", ObjectType::sprite, 4, "Down Enter", true, 5},
      {"the keys box takes its key", ObjectType::sprite, 4, "F1 Enter Enter", true, 4},
  };
  for (const KeyCase& c : cases) {
    // A bench for each case, so that neither leftover keys nor screen contents reach the next one.
    PlanBench b(tool_map("sample"));
    ObjectFields on_screen{};
    b.doc.read_object(ObjectType::sector, 2, on_screen);
    // Plants what the view has to put back: text in the first and last rows, a braille cell, the
    // current colours and the cursor.
    b.con.write_at(1, 1, "the browser", 14, 1);
    b.con.write_cells(3, 5, std::vector<Cell>{braille_cell(0x55, 0x0C)});
    b.con.write_at(25, 70, "row 25", 7, 0);
    b.con.set_colours(13, 2);
    b.con.move(9, 17);
    const std::string before = screen_of(b.con);
    b.keys(c.keys);
    const PlanViewEnd end = run_plan_view(b.con, b.doc, c.type, c.object);
    // Keys left over would mean that the view ended before the script did.
    EXPECT_TRUE(b.con.script_empty()) << c.name;
    EXPECT_EQ(end.chosen, c.chosen) << c.name;
    if (c.chosen) {
      EXPECT_EQ(end.object, c.expected) << c.name;
    }
    EXPECT_EQ(screen_of(b.con), before) << c.name << ": the screen is not as it was";
    // The screen string holds cells only, so cursor and colours are compared one by one.
    EXPECT_EQ(b.con.cursor_row(), 9) << c.name;
    EXPECT_EQ(b.con.cursor_col(), 17) << c.name;
    EXPECT_EQ(b.con.foreground(), 13) << c.name;
    EXPECT_EQ(b.con.background(), 2) << c.name;
    // Sector 2 is read again to show that running the view left its record as it was.
    ObjectFields after{};
    b.doc.read_object(ObjectType::sector, 2, after);
    EXPECT_EQ(after, on_screen) << c.name << ": the object on screen changed";
  }
}

TEST_F(SamplePlan, TheKeysBoxNamesTheCurrentType) {
  // F1 is the only key queued. With the box open the view asks for another and the console throws,
  // which leaves the box on the screen to be read.
  bench.keys("F1");
  EXPECT_THROW(run_plan_view(bench.con, bench.doc, ObjectType::sprite, 0), ScriptExhausted);
  const std::string screen = bench.con.dump_text();
  EXPECT_NE(screen.find("Plan view keys:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Shift+Tab  PgUp   previous sprite"), std::string::npos) << screen;
  EXPECT_NE(screen.find("to the browser, on the sprite under the centre"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("two-sided wall"), std::string::npos) << screen;
}

// The limits are held in 64 bits, so that sums and differences of them do not overflow.
constexpr std::int64_t k_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t k_max = std::numeric_limits<std::int32_t>::max();

// A damaged or extreme map, with a name for the failure messages.
struct BadMap {
  const char* name;
  MapBuilder map;
  std::size_t cut = 0;  // the file ends after this many bytes when not 0
};

// A map of one sector, four walls and one sprite in its middle. Wall fields 1 and 2 are the
// corner, 3 is the wall that follows and 4 the wall on the other side, -1 for none. The remainder
// closes the loop: 1, 2, 3, 0. The bad maps start from this room and spoil one thing or two.
MapBuilder square_room(std::int64_t size) {
  MapBuilder m(1, 4, 1);
  const std::int64_t xs[] = {0, size, size, 0}, ys[] = {0, 0, size, size};
  for (int w = 0; w < 4; ++w)
    m.set(ObjectType::wall, w, 1, xs[w])
        .set(ObjectType::wall, w, 2, ys[w])
        .set(ObjectType::wall, w, 3, (w + 1) % 4)
        .set(ObjectType::wall, w, 4, -1);
  m.set(ObjectType::sector, 0, 2, 4)
      .set(ObjectType::sprite, 0, 1, size / 2)
      .set(ObjectType::sprite, 0, 2, size / 2);
  return m;
}

// The order matters: a later test takes the map at the ends of the range by its index, 4, so new
// maps belong after it.
std::vector<BadMap> bad_maps() {
  std::vector<BadMap> maps;
  maps.push_back({"point2 out of range", square_room(1024).set(ObjectType::wall, 1, 3, 60000)});
  // Followed from wall 0 the loop runs 0, 1, 2, 1, 2 and so on and never comes back to 0, while
  // wall 3 points to itself.
  maps.push_back({"a loop that never closes",
                  square_room(1024).set(ObjectType::wall, 3, 3, 3).set(ObjectType::wall, 2, 3, 1)});
  maps.push_back(
      {"a sprite in no sector", square_room(1024).set(ObjectType::sprite, 0, 14, 65535)});
  maps.push_back({"nextwall out of range", square_room(1024).set(ObjectType::wall, 0, 4, 30000)});
  MapBuilder ends(1, 4, 2);
  // The room is 4294967295 units wide and high, a difference that does not fit in 32 bits.
  const std::int64_t xs[] = {k_min, k_max, k_max, k_min}, ys[] = {k_min, k_min, k_max, k_max};
  for (int w = 0; w < 4; ++w)
    ends.set(ObjectType::wall, w, 1, xs[w])
        .set(ObjectType::wall, w, 2, ys[w])
        .set(ObjectType::wall, w, 3, (w + 1) % 4);
  ends.set(ObjectType::wall, 0, 4, -1).set(ObjectType::sector, 0, 2, 4);
  ends.set(ObjectType::sprite, 0, 1, k_min)
      .set(ObjectType::sprite, 0, 2, k_max)
      .set(ObjectType::sprite, 1, 1, k_max);
  // Header fields 2 and 3 are the start position, here put at a corner of the range.
  ends.header(2, k_max).header(3, k_min);
  maps.push_back({"coordinates at the ends of the 32-bit range", ends});
  maps.push_back({"no walls", MapBuilder(2, 0, 2)
                                  .set(ObjectType::sector, 1, 1, 7)
                                  .set(ObjectType::sector, 1, 2, 9)
                                  .set(ObjectType::sprite, 1, 1, -300)});
  maps.push_back({"no walls and no sprites", MapBuilder(1, 0, 0)});
  maps.push_back(
      {"a sector whose walls lie beyond the last",
       square_room(64).set(ObjectType::sector, 0, 1, 65000).set(ObjectType::sector, 0, 2, 65535)});
  // The cut falls at byte 133: the 22-byte header, one sector of 40, the wall count of 2, two
  // walls of 32 and 5 bytes of the third.
  maps.push_back({"a map cut short inside its walls", square_room(1024), 22 + 40 + 2 + 2 * 32 + 5});
  return maps;
}

TEST(PlanOfABadMap, DrawsWhatItCanOnItsOwnRowsWhateverTheKeys) {
  for (const BadMap& m : bad_maps()) {
    std::string bytes = m.map.bytes();
    if (m.cut != 0)
      bytes.resize(m.cut);
    // Every map is tried with every type, including types of which it has no object at all.
    for (const ObjectType type : k_object_types) {
      PlanBench b(bytes);
      b.con.write_at(25, 1, "row 25 stays", 7, 0);
      // Space closes the keys box that F1 opens. The thirty zooms each way are enough to run into
      // the closest and the widest scale, and the moves after them are made at those limits.
      const std::string keys =
          "Home Tab PgDn Shift+Tab PgUp F1 Space Right Right Down Left Up "
          "\"++++++++++++++++++++++++++++++\" Right Down "
          "\"------------------------------\" Left Up Up Up "
          "Right Right Right Right Right Right Right Right Enter";
      b.keys(keys);
      const PlanViewEnd end = run_plan_view(b.con, b.doc, type, 0);
      // Enter must end the view as chosen even when the map has nothing of that type.
      EXPECT_TRUE(end.chosen) << m.name << ", type " << type_number(type);
      EXPECT_EQ(b.con.row_text(25), "row 25 stays") << m.name;
      EXPECT_TRUE(b.doc.copy_usable()) << m.name << ": reading the plan spoilt the working copy";
    }
  }
}

TEST(PlanOfABadMap, AWallWithoutAnEndIsADotAndTheRestIsDrawn) {
  PlanBench b(square_room(1024).set(ObjectType::wall, 1, 3, 60000).bytes());
  PlanScreen s(b.con, b.doc, ObjectType::sector, 0);
  s.draw();
  // Wall 1 would run down the right side; only its corner is drawn.
  const DotPoint corner = s.view().to_dots(1024, 0);
  // Halfway down the right side, where a dot would mean that a wall had been drawn to some made-up
  // end.
  const DotPoint middle = s.view().to_dots(1024, 512);
  EXPECT_TRUE(s.canvas().has_dot(static_cast<int>(corner.x), static_cast<int>(corner.y)));
  EXPECT_FALSE(s.canvas().has_dot(static_cast<int>(middle.x), static_cast<int>(middle.y)));
  // The middle of wall 2, the one after the broken wall: drawing has to go on past it.
  const DotPoint bottom = s.view().to_dots(512, 1024);
  EXPECT_TRUE(s.canvas().has_dot(static_cast<int>(bottom.x), static_cast<int>(bottom.y)));
}

TEST(PlanOfABadMap, AMapAtTheEndsOfTheRangeFitsAndStaysInsideIt) {
  // Index 4 is the map with coordinates at the ends of the 32-bit range.
  BadMap m = bad_maps()[4];
  PlanBench b(m.map.bytes());
  PlanScreen s(b.con, b.doc, ObjectType::wall, 0);
  s.fit_map();
  EXPECT_EQ(s.view().scale_shift, k_max_scale_shift);
  s.draw();
  // The four walls frame the canvas: a dot at each corner's place.
  for (const auto& [x, y] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {k_min, k_min}, {k_max, k_min}, {k_max, k_max}, {k_min, k_max}}) {
    // The canvas is asked and not the console, because one console cell covers eight dots.
    const DotPoint d = s.view().to_dots(x, y);
    EXPECT_TRUE(s.canvas().has_dot(static_cast<int>(d.x), static_cast<int>(d.y))) << x << "," << y;
  }
  // Far more steps than the range holds; the centre must stop at its end and not wrap round.
  for (int i = 0; i < 100; ++i)
    s.pan(1, 1);
  EXPECT_EQ(s.view().centre_x, k_max);
  EXPECT_EQ(s.view().centre_y, k_max);
  // Enough steps to come down from the widest scale to 1 unit per dot, where zooming in stops.
  for (int i = 0; i < 30; ++i)
    s.zoom_in();
  s.draw();
  // Cut after the first letter of the next part, so what lies under the centre is left open.
  EXPECT_EQ(b.con.row_text(24).substr(0, 45), " x 2147483647  y 2147483647   1 units/dot   u");
}

// A room with sprites parked far away, as map makers keep spare ones: Home fits the room
// and what is near it and names the rest on the status row, and Tab still reaches them.
MapBuilder room_with_parked_sprites(int parked, bool start_parked) {
  // Sprites 0 and 1 are in or near the room, so the parked ones are numbered from 2.
  MapBuilder out(1, 4, 2 + parked);
  const std::int64_t xs[] = {0, 1024, 1024, 0}, ys[] = {0, 0, 1024, 1024};
  for (int w = 0; w < 4; ++w)
    out.set(ObjectType::wall, w, 1, xs[w])
        .set(ObjectType::wall, w, 2, ys[w])
        .set(ObjectType::wall, w, 3, (w + 1) % 4)
        .set(ObjectType::wall, w, 4, -1);
  out.set(ObjectType::sector, 0, 2, 4);
  out.set(ObjectType::sprite, 0, 1, 512).set(ObjectType::sprite, 0, 2, 512);
  // Outside the room, but near it: inside the fit.
  out.set(ObjectType::sprite, 1, 1, 1024 + 3000).set(ObjectType::sprite, 1, 2, 512);
  // Each parked sprite has an x of its own, one unit less than the one before.
  for (int k = 0; k < parked; ++k)
    out.set(ObjectType::sprite, 2 + k, 1, 536870910 - k)
        .set(ObjectType::sprite, 2 + k, 2, 536870912);
  out.header(2, start_parked ? -100000000 : 100).header(3, 100);
  return out;
}

TEST(PlanOfAMapWithParkedSprites, HomeFitsTheWallsAndNamesWhatLiesFarOutside) {
  // An empty status stands for the ordinary status row. With 40 parked sprites the row names ten,
  // 2 to 11, and takes 78 characters; one more number would make it 82, too wide for the screen.
  const struct {
    int parked;
    bool start_parked;
    const char* status;  // row 24 after Home
  } cases[] = {
      {0, false, ""},
      {1, false, " 1 sprite far outside the walls: sprite 2"},
      {3, false, " 3 sprites far outside the walls: sprites 2, 3, 4"},
      {1, true, " 1 sprite and the start far outside the walls: sprite 2"},
      {0, true, " the start far outside the walls"},
      {40, false, " 40 sprites far outside the walls: sprites 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, ..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    PlanBench b(room_with_parked_sprites(c.parked, c.start_parked).bytes());
    PlanScreen s(b.con, b.doc, ObjectType::sprite, 0);
    s.fit_map();
    s.draw();
    // The room and the sprite near it fill the width: 4024 units over 160 dots.
    EXPECT_EQ(s.view().scale(), 32);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1024, 1024}, {4024, 512}}) {
      const DotPoint d = s.view().to_dots(x, y);
      EXPECT_TRUE(s.canvas().has_dot(static_cast<int>(d.x), static_cast<int>(d.y)))
          << x << ", " << y;
    }
    if (*c.status != '\0') {
      EXPECT_EQ(b.con.row_text(24), c.status);
      // Column 2 holds the first letter, since the row begins with a space.
      EXPECT_EQ(b.con.cell_attr(24, 2), attr(14, 0));
    } else {
      // The centre is the middle of what was fitted, 4024 / 2 and 1024 / 2, so nothing parked has
      // pulled it away.
      EXPECT_EQ(b.con.row_text(24).substr(0, 21), " x 2012  y 512   32 u");
    }
    EXPECT_LE(b.con.row_text(24).size(), 80u);
    // The list holds every parked sprite, also those the row has no room to name, and does not
    // count the start.
    EXPECT_EQ(s.far_sprites().size(), static_cast<std::size_t>(c.parked));
  }
}

TEST(PlanOfAMapWithParkedSprites, TabStepsToAParkedSpriteAndTheStatusRowFollows) {
  PlanBench b(room_with_parked_sprites(1, false).bytes());
  PlanScreen s(b.con, b.doc, ObjectType::sprite, 1);
  s.fit_map();
  // Sprite 1 is the last one near the room, so one step lands on the parked sprite.
  s.step(1);
  s.draw();
  EXPECT_EQ(s.object(), 2);
  EXPECT_EQ(s.view().centre_x, 536870910);
  EXPECT_EQ(s.view().centre_y, 536870912);
  EXPECT_EQ(s.view().scale(), 32) << "the step keeps the scale";
  EXPECT_EQ(s.under_centre(), 2);
  // The coordinates are back on the row in place of the notice about far sprites.
  EXPECT_EQ(b.con.row_text(24).substr(0, 25), " x 536870910  y 536870912");
  // Through the keys: Home, then Tab onto it, Enter returns on it.
  PlanBench keyed(room_with_parked_sprites(1, false).bytes());
  keyed.keys("Home Tab Enter");
  const PlanViewEnd end = run_plan_view(keyed.con, keyed.doc, ObjectType::sprite, 1);
  EXPECT_TRUE(end.chosen);
  EXPECT_EQ(end.object, 2);
}

TEST(PlanOfALongLoop, WallsEndingInOtherBlocksAreDrawnWhole) {
  // One loop of 1500 walls: the last closes on wall 0, two blocks back; walls at the ends of
  // blocks run on into the next.
  PlanBench b(tool_map("walls 1500"));
  // The last wall is 1499. With 512 walls to a block it lies in block 2, while the corner it ends
  // on belongs to wall 0 in block 0.
  PlanScreen s(b.con, b.doc, ObjectType::wall, 1499);
  s.draw();
  // Wall 1499 runs from (0, 4096) up to wall 0 at (0, 0), through the centre.
  for (const int y : {64, 2048, 4032}) {
    const DotPoint d = s.view().to_dots(0, y);
    EXPECT_TRUE(s.canvas().has_dot(static_cast<int>(d.x), static_cast<int>(d.y))) << y;
  }
  EXPECT_EQ(s.under_centre(), 1499);
  // Wall 511 is the last of its block, so its end has to be read from wall 512 in the next.
  PlanScreen across(b.con, b.doc, ObjectType::wall, 511);
  across.zoom_in();
  across.draw();
  EXPECT_EQ(across.under_centre(), 511);
  // These walls lie along y = 0 and are 64 units long, so wall n starts at x = 64 * n: the end is
  // at 32768 and the middle at 32736.
  const DotPoint end = across.view().to_dots(512 * 64, 0);
  const DotPoint mid = across.view().to_dots(511 * 64 + 32, 0);
  EXPECT_TRUE(across.canvas().has_dot(static_cast<int>(end.x), static_cast<int>(end.y)));
  EXPECT_TRUE(across.canvas().has_dot(static_cast<int>(mid.x), static_cast<int>(mid.y)));
}

}  // namespace
}  // namespace quarrix
