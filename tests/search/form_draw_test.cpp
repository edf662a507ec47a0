/*
 * Draws the search form piece by piece on a console and reads the cells back, checking characters
 * and colours by row and column. The tests set the state in ps.search directly instead of typing
 * keys, then call the drawing functions, which take what they show from that state. The form
 * itself is drawn first, since marks, the replace panel and the highlight are put on top of it.
 */
#include "search/form_draw.h"

#include "search_fixture.h"

namespace quarrix {
namespace {

class FormDrawTest : public SearchTest {
 protected:
  void SetUp() override { open("sample", ObjectType::wall); }
};

// The type item follows ps.current_type at each drawing, so a second drawing shows the new type.
TEST_F(FormDrawTest, FrameLabelsAndTypeItem) {
  draw_search_form(ps);
  EXPECT_EQ(cells(4, 12, 1), "\xC9");
  EXPECT_EQ(cells(4, 68, 1), "\xBB");
  EXPECT_EQ(cells(18, 12, 1), "\xC8");
  EXPECT_EQ(cells(18, 68, 1), "\xBC");
  EXPECT_EQ(cells(5, 13, 8), " SEARCH:");
  EXPECT_EQ(foreground(6, 16), colour::red);
  EXPECT_EQ(cells(6, 13, 12), "   Value(s):");
  EXPECT_EQ(cells(16, 13, 11), "   Type(s):");
  EXPECT_EQ(cells(17, 26, 14), "    Walls only");
  EXPECT_EQ(cells(15, 26, 16), "    use Function");
  ps.current_type = ObjectType::sprite;
  draw_search_form(ps);
  EXPECT_EQ(cells(17, 26, 16), "    Sprites only");
}

TEST_F(FormDrawTest, MarksFollowTheFlagsInLightRed) {
  draw_search_form(ps);
  ps.search.mark(FormItem::values_one);
  ps.search.mark(FormItem::types_current);
  draw_check_marks(ps);
  EXPECT_EQ(cells(7, 27, 1), "\x10");
  EXPECT_EQ(foreground(7, 27), colour::light_red);
  EXPECT_EQ(cells(17, 27, 1), "\x10");
  EXPECT_EQ(cells(6, 27, 1), " ");
}

TEST_F(FormDrawTest, ReplacePanelComesAndGoesLeavingBlankRows) {
  con.set_colours(colour::light_grey, colour::black);
  // Filled so that blank rows at the end can only come from removing the panel.
  for (int r = 19; r <= 22; ++r)
    con.write_at(r, 1, std::string(80, 'x'));
  draw_search_form(ps);
  ps.search.mark(FormItem::with_value);
  ps.search.replacement_value = 25;
  draw_replace_panel(ps);
  // While the panel is open, the form's bottom corners become side joints; removing it must bring
  // the corners back.
  EXPECT_EQ(cells(18, 12, 1), "\xCC");
  EXPECT_EQ(cells(18, 68, 1), "\xB9");
  EXPECT_EQ(cells(19, 13, 9), " REPLACE:");
  EXPECT_EQ(cells(20, 26, 14), "    with Value");
  EXPECT_EQ(cells(20, 43, 4), " 25 ");
  remove_replace_panel(ps);
  EXPECT_EQ(cells(18, 12, 1), "\xC8");
  for (int r = 19; r <= 22; ++r)
    EXPECT_EQ(row(r), "") << "row " << r;
}

TEST_F(FormDrawTest, HighlightRecoloursOnlyTheItemColumns) {
  draw_search_form(ps);
  ps.search.mark(FormItem::values_one);
  draw_check_marks(ps);
  form_write(ps, 7, 43, " 5 ");
  ps.search.form_cursor = FormItem::values_one;
  highlight_item(ps);
  // Column 27 holds the check mark, which keeps its light red through highlighting and back.
  for (int c = 26; c <= 42; ++c)
    EXPECT_EQ(foreground(7, c), c == 27 ? colour::light_red : colour::light_cyan) << "column " << c;
  EXPECT_EQ(foreground(7, 44), colour::white);
  EXPECT_EQ(cells(7, 26, 7), " \x10  One");
  unhighlight_item(ps);
  EXPECT_EQ(foreground(7, 30), colour::white);
  EXPECT_EQ(foreground(7, 27), colour::light_red);
}

}  // namespace
}  // namespace quarrix
