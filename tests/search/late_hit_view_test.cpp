// An automatic hit is drawn late, and must then look exactly as drawing it at the hit
// did: the same cells, and the cursor and colours that the drawing leaves.
#include <gtest/gtest.h>

#include "editing/value_editor.h"
#include "evaluator/number_text.h"
#include "run_keys.h"
#include "search/late_hit_view.h"
#include "support/failing_writes.h"

namespace quarrix {
namespace {

struct ConsoleState {
  ScreenGrid grid;
  int row = 0;
  int col = 0;
  int foreground = 0;
  int background = 0;
};

ConsoleState state_of(const TextConsole& con) {
  return {con.grid(), con.cursor_row(), con.cursor_col(), con.foreground(), con.background()};
}

void expect_same_cursor_and_colours(const ConsoleState& got, const ConsoleState& want) {
  EXPECT_EQ(got.row, want.row);
  EXPECT_EQ(got.col, want.col);
  EXPECT_EQ(got.foreground, want.foreground);
  EXPECT_EQ(got.background, want.background);
}

struct HitRow {
  ObjectType type;
  int object;
  int field;
  std::int32_t value;
};

class LateHitViewTest : public SearchTest {
 protected:
  void SetUp() override { open("sample"); }

  // The screen as the previous hit's step leaves it: something else on it, and colours
  // and a cursor that the drawing changes.
  void unsettle() {
    con.set_colours(colour::white, colour::blue);
    con.clear();
    con.set_colours(colour::yellow, colour::blue);
    con.move(25, 80);
  }
};

TEST_F(LateHitViewTest, DrawsWhatDrawingAtTheHitDraws) {
  const HitRow rows[] = {
      {ObjectType::sector, 0, 1, 0},
      {ObjectType::sector, 1, 3, -2147483647 - 1},  // twelve characters, on into the next row
      {ObjectType::sector, 2, 4, 2147483647},
      {ObjectType::sector, 3, 23, -1},
      {ObjectType::wall, 0, 1, -123456},
      {ObjectType::wall, 19, 17, 7},
      {ObjectType::sprite, 0, 3, -2000000000},  // third column again
      {ObjectType::sprite, 7, 23, -32768},
      {ObjectType::sprite, 4, 21, 12345},
  };
  for (const HitRow& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "type " << type_number(row.type) << " object " << row.object << " field "
                 << row.field << " value " << row.value);
    set_field(row.type, row.object, row.field, row.value);
    ps.current_type = row.type;
    ps.current_object = row.object;
    ps.current_field = row.field;
    ps.doc.read_object(row.type, row.object, ps.object_fields);
    ASSERT_EQ(ps.object_fields[row.field], row.value);
    const ObjectFields at_hit = ps.object_fields;

    unsettle();
    ps.edit_mode = EditMode::prompt;  // a prompting hit is drawn at once, as every hit used to be
    {
      LateHitView view(ps);
      view.show_hit();
    }
    const ConsoleState drawn = state_of(con);

    unsettle();
    const ConsoleState before = state_of(con);
    ps.edit_mode = EditMode::automatic;
    LateHitView view(ps);
    view.show_hit();
    expect_same_cursor_and_colours(state_of(con), drawn);
    EXPECT_EQ(con.grid(), before.grid) << "drawn at the hit";

    // The hit is committed, and the run reads the next object, before the screen is
    // shown.
    ps.object_fields[row.field] = ~row.value;
    ps.doc.read_object(row.type, (row.object + 1) % ps.object_count(row.type), ps.object_fields);
    con.set_colours(colour::light_red, colour::black);
    con.move(20, 5);
    con.flush();
    EXPECT_EQ(con.grid(), drawn.grid) << "not as the hit showed it";
    EXPECT_EQ(con.foreground(), colour::light_red) << "the late drawing kept its colours";
    EXPECT_EQ(con.cursor_row(), 20);
    EXPECT_EQ(con.cursor_col(), 5);
    ps.object_fields = at_hit;
  }
}

TEST_F(LateHitViewTest, ADueDrawingIsMadeBeforeTheScreenScrollsAndWhenTheRunEnds) {
  ps.current_type = ObjectType::wall;
  ps.current_object = 3;
  ps.current_field = 5;
  ps.doc.read_object(ObjectType::wall, 3, ps.object_fields);
  con.set_colours(colour::light_grey, colour::black);
  con.clear();
  ps.edit_mode = EditMode::prompt;
  {
    LateHitView view(ps);
    view.show_hit();
  }
  const ScreenGrid drawn = con.grid();

  con.set_colours(colour::light_grey, colour::black);
  con.clear();
  ps.edit_mode = EditMode::automatic;
  {
    LateHitView view(ps);
    view.show_hit();
    con.move(25, 1);
    con.end_line();  // scrolls the screen up one row
    ScreenGrid scrolled = drawn;
    for (int r = 1; r < k_screen_rows; ++r)
      for (int c = 1; c <= k_screen_cols; ++c)
        scrolled.at(r, c) = drawn.at(r + 1, c);
    for (int c = 1; c <= k_screen_cols; ++c)
      EXPECT_EQ(con.grid().at(k_screen_rows, c).ch, ' ');
    for (int r = 1; r < k_screen_rows; ++r)
      for (int c = 1; c <= k_screen_cols; ++c)
        ASSERT_EQ(con.grid().at(r, c), scrolled.at(r, c)) << "row " << r << " col " << c;
  }

  con.set_colours(colour::light_grey, colour::black);
  con.clear();
  {
    LateHitView view(ps);
    view.show_hit();
  }
  EXPECT_EQ(con.grid(), drawn) << "the end of the run draws what is due";
}

// The run reads the walls after its only hit before the screen is next shown (when it
// stops at an endless loop of its select function): the screen shows that hit's wall as
// the hit showed it, not the values of the wall read last.
TEST_F(LateHitViewTest, TheLastHitStaysOnTheScreenWhileTheRunReadsTheObjectsAfterIt) {
  constexpr int k_hit_wall = 3;
  constexpr int k_lotag = 15;
  ps.current_type = ObjectType::wall;
  ps.current_object = k_hit_wall + 1;  // "object#-1" walks from wall 3 down to wall 0
  ps.search.object_range_last = ps.object_count(ObjectType::wall) - 1;
  set_field(ObjectType::wall, k_hit_wall, k_lotag, 4242);
  ASSERT_EQ(fields_where(ObjectType::wall, [](std::int32_t v, int) { return v == 4242; }),
            (std::vector<std::pair<int, int>>{{k_hit_wall, k_lotag}}));
  ObjectFields at_hit{};
  ObjectFields read_last{};
  ps.doc.read_object(ObjectType::wall, k_hit_wall, at_hit);
  ps.doc.read_object(ObjectType::wall, 0, read_last);
  read_last[k_lotag] = at_hit[k_lotag];
  ASSERT_NE(at_hit, read_last) << "the walls must differ for the test to tell";
  search_until_keys_run_out(objects_function("object#-1") + replace_value_auto("7") +
                            values_one("4242") + "F5");
  ASSERT_EQ(cells(20, 16, 41), "** Endless loop detected - Search aborted");
  ASSERT_EQ(ps.run.changed_count, 1);
  ASSERT_EQ(ps.current_object, 0);

  EXPECT_EQ(row(9), " WALL Number 3 :");
  for (int k = 1; k <= field_count(ObjectType::wall); ++k) {
    const int col = field_value_column(k);
    const std::string text = std::string(screen_number_text(at_hit[k]));
    EXPECT_EQ(cells(field_row(k), col, static_cast<int>(text.size())), text) << "field " << k;
    EXPECT_EQ(foreground(field_row(k), col),
              k == k_lotag ? colour::light_green : colour::light_grey)
        << "field " << k;
  }
}

// The screen a failed write leaves: the first wall as its last hit drew it, every field
// before the last already replaced (where its range allows), the last one highlighted
// with its value before. The held objects reach their bound with that wall.
TEST_F(LateHitViewTest, AFailedWriteDuringAnAutomaticRunLeavesTheLastHitOnTheScreen) {
  ps.current_type = ObjectType::wall;
  ps.search.object_range_last = ps.object_count(ObjectType::wall) - 1;
  ps.doc.read_object(ObjectType::wall, 0, ps.object_fields);
  const ObjectFields before = ps.object_fields;
  ASSERT_TRUE(make_working_copy_writes_fail(ps.doc));
  ps.doc.set_held_bound(static_cast<std::size_t>(record_size(ObjectType::wall)));
  con.queue_script(parse_key_script(replace_function_auto("elemx+1") + "F5"));
  EXPECT_THROW(open_search_form(ps), ProgramFatal);
  EXPECT_EQ(row(22), " *** ERROR - program execution terminated ***");

  const int last = field_count(ObjectType::wall);
  EXPECT_EQ(row(9), " WALL Number 0 :");
  for (int k = 1; k <= last; ++k) {
    const std::int32_t old_value = before[k];
    const FieldRange range =
        field_range(field_width(ObjectType::wall, k), field_signed(ObjectType::wall, k));
    const bool replaced = k < last && std::int64_t{old_value} + 1 <= range.highest;
    const std::int32_t shown = replaced ? old_value + 1 : old_value;
    const int col = field_value_column(k);
    const std::string text = std::string(screen_number_text(shown));
    EXPECT_EQ(cells(field_row(k), col, static_cast<int>(text.size())), text) << "field " << k;
    EXPECT_EQ(foreground(field_row(k), col), k == last ? colour::light_green : colour::light_grey)
        << "field " << k;
    EXPECT_EQ(background(field_row(k), col), k == last ? colour::red : colour::black)
        << "field " << k;
  }
}

}  // namespace
}  // namespace quarrix
