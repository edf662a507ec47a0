/*
 * Drives the search form with scripted keys and checks the options, the marks and the screen it
 * leaves. Scripts given to search end with the Esc that leaves the form; those given to
 * search_until_keys_run_out stop in the middle, so that the form can be read from the screen. Each
 * opening puts the marks, bounds and highlight back to their defaults, but typed values, functions
 * and the field selection stay in ps.search, which is why many tests reset them between runs.
 */
#include "run_keys.h"

namespace quarrix {
namespace {

class FormOptionsTest : public SearchTest {
 protected:
  void SetUp() override { open("sample", ObjectType::sector); }

  // Lists the marks by rising item number, so expected lists must be written in that order to
  // compare equal.
  std::vector<FormItem> marked_flags() const {
    std::vector<FormItem> out;
    for (int n = 1; n <= 16; ++n)
      if (ps.search.marked(static_cast<FormItem>(n)))
        out.push_back(static_cast<FormItem>(n));
    return out;
  }
};

// One mark for each of the four search groups, and with_value, which is marked even though the
// replace panel is closed.
const std::vector<FormItem> k_default_marks = {FormItem::values_all, FormItem::elements_all,
                                               FormItem::objects_all, FormItem::types_current,
                                               FormItem::with_value};

TEST_F(FormOptionsTest, EveryOpeningStartsFromTheDefaults) {
  // Leaves as much as possible changed: the replace panel opened, One set to 5, the bit pattern
  // editor entered and left, and Types All chosen.
  search("Space " + downs(2) + "Space \"5\" Enter Down Down Space Esc " + downs(7) + "Space Esc");
  EXPECT_NE(marked_flags(), k_default_marks);
  EXPECT_EQ(ps.search.value_low, 5);
  // Not zero, so the 0 expected below can only come from opening the form.
  ps.run.found_count = 9;
  search("Esc");
  EXPECT_EQ(marked_flags(), k_default_marks);
  EXPECT_EQ(ps.search.form_cursor, FormItem::and_replace);
  EXPECT_EQ(ps.search.value_low, -999999);
  EXPECT_EQ(ps.search.value_high, 999999);
  EXPECT_FALSE(ps.search.auto_replace);
  EXPECT_EQ(ps.run.found_count, 0);
  // The remembered values stay.
  EXPECT_EQ(ps.search.one_value, 5.0f);
}

TEST_F(FormOptionsTest, ValuesEditors) {
  struct Case {
    std::string keys;
    int low, high;
    std::vector<FormItem> values_marks;
  };
  // The bounds -999999 and 999999 stand whenever All is marked, so a cancelled editor gives them
  // back. In the Range case of 10 and then 3, the upper bound is raised to the lower, giving 10 to
  // 10. Space on an item already marked switches it off, as the fourth case shows; Right on One
  // does nothing while One is not marked.
  const std::vector<Case> cases = {
      {"Down Down Space \"5\" Enter Esc", 5, 5, {FormItem::values_one}},
      {"Down Down Space \"5\" Space Esc", 5, 5, {FormItem::values_one}},  // SPACE accepts One
      {"Down Down Space \"5\" Esc Esc", -999999, 999999, {FormItem::values_all}},
      {"Down Down Space \"5\" Enter Space Esc", -999999, 999999, {FormItem::values_all}},
      {"Down Down Down Space Del \"10\" Enter Del \"3\" Enter Esc",
       10,
       10,
       {FormItem::values_range}},
      {"Down Down Down Space Del \"3-\" Enter Del \"12\" Enter Esc",
       -3,
       12,
       {FormItem::values_range}},
      // SPACE cancels the Range editors.
      {"Down Down Down Space Del \"10\" Space Esc", -999999, 999999, {FormItem::values_all}},
      {"Down Down Down Space Del \"10\" Enter Del \"12\" Space Esc",
       -999999,
       999999,
       {FormItem::values_all}},
      // Right arrow reopens the One editor, which starts from the remembered value.
      {"Down Down Space \"5\" Enter Right \"2\" Enter Esc", 52, 52, {FormItem::values_one}},
      {"Down Down Right Esc", -999999, 999999, {FormItem::values_all}},
  };
  for (const Case& c : cases) {
    // The editors start from these remembered values. Without the reset, a 5 left by one case
    // would be extended by the digits of the next, just as the reopened editor makes 52 of 5 and
    // 2.
    ps.search.one_value = 0;
    ps.search.range_from_value = ps.search.range_to_value = 0;
    search(c.keys);
    EXPECT_EQ(ps.search.value_low, c.low) << c.keys;
    EXPECT_EQ(ps.search.value_high, c.high) << c.keys;
    std::vector<FormItem> values;
    for (FormItem f : {FormItem::values_all, FormItem::values_one, FormItem::values_range})
      if (ps.search.marked(f))
        values.push_back(f);
    EXPECT_EQ(values, c.values_marks) << c.keys;
  }
}

TEST_F(FormOptionsTest, RangeShowsBothBounds) {
  // The second editor gets 3, but the row must show the corrected 12, not what was typed.
  search_until_keys_run_out("Down Down Down Space Del \"12\" Enter Del \"3\" Enter");
  EXPECT_EQ(cells(8, 43, 4), " 12 ");
  EXPECT_EQ(cells(8, 49, 7), "  to:  ");
  EXPECT_EQ(cells(8, 57, 4), " 12 ");
}

TEST_F(FormOptionsTest, HighlightWrapsOverTheItems) {
  struct Case {
    std::string keys;
    FormItem cursor;
  };
  // The highlight starts on and_replace and moves round a ring. With the replace panel closed the
  // ring has 13 items, so 13 downs come back to the start. Opening the panel adds three after
  // types_current: auto_replace, with_value and use_function. Up from the start then lands on
  // use_function, and four ups reach types_current.
  const std::vector<Case> cases = {
      {"Up Esc", FormItem::types_current},
      {"Space Up Esc", FormItem::use_function},
      {"Up Tab Esc", FormItem::and_replace},
      {"Space Up Up Up Up Esc", FormItem::types_current},
      {"Space " + downs(13) + "Esc", FormItem::auto_replace},
      {downs(12) + "Down Esc", FormItem::and_replace},
  };
  for (const Case& c : cases) {
    search(c.keys);
    EXPECT_EQ(ps.search.form_cursor, c.cursor) << c.keys;
  }
}

TEST_F(FormOptionsTest, SelectBitsWithoutFieldSelectsTheCurrentField) {
  ps.current_field = 4;
  // Del empties the editor first. No field is selected beforehand, so accepting a pattern has to
  // select current field 4 and move the Elements mark from All to Specific.
  search_until_keys_run_out(downs(4) + "Space Del \"1\" Enter");
  EXPECT_TRUE(ps.search.field_selection[4]);
  EXPECT_EQ(ps.search.selected_field_count, 1);
  EXPECT_EQ(cells(11, 43, 22), " 1 element(s) selected");
  // The pattern is 16 places wide and typed digits go to its right end, so a single "1" sets the
  // last place. The mask has 1 where the pattern asks for a bit and 0 where it does not care.
  const std::string pattern = std::string(15, k_dont_care) + "1";
  EXPECT_EQ(ps.search.bit_pattern, pattern);
  EXPECT_EQ(cells(9, 44, 16), pattern);
  EXPECT_EQ(ps.search.bit_mask, "0000000000000001");
  for (FormItem f : {FormItem::select_bits, FormItem::elements_specific, FormItem::types_current})
    EXPECT_TRUE(ps.search.marked(f)) << item_number(f);
  EXPECT_FALSE(ps.search.marked(FormItem::elements_all));
}

TEST_F(FormOptionsTest, AllDontCarePatternSwitchesSelectBitsOff) {
  // A pattern with no digit asks for nothing, so accepting it must not leave the item marked with
  // a mask of zeros.
  search(downs(4) + "Space Del Enter Esc");
  EXPECT_FALSE(ps.search.marked(FormItem::select_bits));
  EXPECT_EQ(ps.search.bit_mask, "0000000000000000");
}

TEST_F(FormOptionsTest, ElementList) {
  ps.current_field = 2;
  // The first Space opens the list at current field 2; further ones switch the shown field on or
  // off without moving. So 2 is selected, two downs reach 4, which is selected, and Up shows 3.
  search_until_keys_run_out(downs(6) + "Space Space Down Down Space Up");
  // Field 3 shown, not selected; fields 2 and 4 selected.
  EXPECT_EQ(cells(11, 43, 25), "      3> ceilingz        ");
  // The selection outlasts the form. If 2 and 4 were still selected, the same keys would switch
  // them off.
  ps.search.field_selection.fill(false);
  search_until_keys_run_out(downs(6) + "Space Space Down Down Space Up Down");
  EXPECT_EQ(cells(11, 43, 6), "  \x10   ");
  EXPECT_EQ(cells(11, 49, 19), "4> floorz          ");
  EXPECT_EQ(foreground(11, 45), colour::light_green);

  struct Case {
    std::string keys;
    std::vector<int> selected;
    bool specific;
  };
  // The rows start at field 2. Two ups pass field 1 and wrap to 23, the last sector field. Enter
  // with nothing selected, whether switched off again or cleared with Del, falls back to All.
  const std::vector<Case> cases = {
      {"Space Space Down Space Enter", {2, 3}, true},
      {"Space Esc", {2}, false},  // ESC keeps the selection but searches every field
      {"Space Space Space Enter", {}, false},
      {"Space Down Space Del Enter", {}, false},
      // Up from field 1 goes to the last field.
      {"Space Up Up Space Enter", {23}, true},
  };
  for (const Case& c : cases) {
    ps.search.field_selection.fill(false);
    search(downs(6) + c.keys + " Esc");
    std::vector<int> selected;
    for (int f = 1; f <= 23; ++f)
      if (ps.search.field_selection[static_cast<std::size_t>(f)])
        selected.push_back(f);
    if (c.specific) {
      EXPECT_EQ(selected, c.selected) << c.keys;
    }
    // All and Specific exclude each other: exactly one is marked after the list closes.
    EXPECT_EQ(ps.search.marked(FormItem::elements_specific), c.specific) << c.keys;
    EXPECT_EQ(ps.search.marked(FormItem::elements_all), !c.specific) << c.keys;
  }
}

TEST_F(FormOptionsTest, ReplaceWithValueAndSwitchingUseFunctionOff) {
  ps.search.replacement_value = 7;
  // Up from and_replace reaches use_function; its editor takes "1", and the last Space switches
  // the item off. The mark goes back to with_value and its 7 is shown, while the formula is kept
  // for the next use.
  search_until_keys_run_out("Space Up Space \"1\" Enter Space");
  EXPECT_EQ(cells(20, 43, 3), " 7 ");
  EXPECT_TRUE(ps.search.marked(FormItem::with_value));
  EXPECT_FALSE(ps.search.marked(FormItem::use_function));
  EXPECT_EQ(ps.search.replacement_function, "1");

  // The panel is closed again at each opening, so the script must start with Space to reach its
  // items.
  search_until_keys_run_out("Space Up Up Space Del \"25\" Enter");
  EXPECT_EQ(ps.search.replacement_value, 25);
  EXPECT_EQ(cells(20, 43, 4), " 25 ");
  // Leaving and Replace takes Auto Replace with it.
  search("Space Up Up Up Space Down Down Down Space Esc");
  EXPECT_FALSE(ps.search.auto_replace);
  EXPECT_FALSE(ps.search.marked(FormItem::auto_replace));
}

TEST_F(FormOptionsTest, ReplacementFunctionIsCheckedAndShown) {
  const std::string long_text = "1+2+3+4+5+6+7+8+9+10+11+1";
  ASSERT_EQ(long_text.size(), 25u);
  search_until_keys_run_out("Space Up Space \"" + long_text + "\" Enter");
  EXPECT_EQ(ps.search.replacement_function, long_text);
  // The row has 23 cells for the formula: the colon and blank, 18 characters and three dots. Only
  // the display is cut; the stored text keeps all 25 characters.
  EXPECT_EQ(cells(21, 43, 23), ": " + long_text.substr(0, 18) + "...");

  ps.search.replacement_function.clear();
  // Blanks round the text are dropped before it is stored, but its capitals stay.
  search_until_keys_run_out("Space Up Space \" ELEMX*2 \" Enter");
  EXPECT_EQ(ps.search.replacement_function, "ELEMX*2");
  EXPECT_EQ(cells(21, 43, 9), ": ELEMX*2");
}

// A formula the run cannot prepare (it rewrites it at every step, many times slower) is
// accepted with a note on its row, which gives way to the formula at the next key.
TEST_F(FormOptionsTest, AFormulaTheRunMustRewriteAtEveryStepGetsANoteForOneKey) {
  // When a clearer spelling exists, the note gives it; "bitmaskelemx" gets only the general words.
  const struct {
    const char* formula;
    bool select;      // Objects use Function, else the replacement function
    const char* row;  // from column 30 to the frame, after accepting
  } cases[] = {
      {"2elemx", false, "runs slower: write 2*elemx            "},
      {"elemx2+1", false, "runs slower: write elemx*2            "},
      {"elem(3)elem(22)", false, "runs slower: write elem(3)*elem(22)   "},
      {"bitmaskelemx", false, "use Function runs slower              "},
      {"object#select#", true, "runs slower: write object#*select#    "},
      {"2*elemx", false, "use Function : 2*elemx                "},
      {"object#+1", true, "use Function : object#+1              "},
  };
  for (const auto& c : cases) {
    ps.search.replacement_function.clear();
    ps.search.select_function.clear();
    // Row 15 holds the Objects function and row 21 the replacement function; both use the same
    // columns.
    const int row = c.select ? 15 : 21;
    // Ends on the Enter that accepts the formula.
    const std::string keys = c.select ? downs(10) + "Space \"" + c.formula + "\" Enter "
                                      : "Space Up Space \"" + std::string(c.formula) + "\" Enter ";
    search_until_keys_run_out(keys);
    EXPECT_EQ(cells(row, 30, 38), c.row) << c.formula;
    // The note must end before column 68, where the side of the frame stands.
    EXPECT_EQ(cells(row, 68, 1), "\xBA") << c.formula;
    // note_row is nonzero only while a note is on the screen.
    EXPECT_EQ(ps.search.note_row != 0, std::string(c.row).find("runs slower") != std::string::npos)
        << c.formula;
    // The next key (F2 here) brings the formula back.
    ps.search.replacement_function.clear();
    // The first run stored the formula, and typing it again into a filled editor would double it.
    ps.search.select_function.clear();
    search_until_keys_run_out(keys + "F2");
    // The label takes 15 of the 38 cells, so the formula is padded to 23: "2elemx" is followed by
    // 17 blanks, which also wipe the rest of the longer note.
    EXPECT_EQ(cells(row, 30, 38), "use Function : " + std::string(c.formula) +
                                      std::string(23 - std::string(c.formula).size(), ' '))
        << c.formula;
    EXPECT_EQ(cells(row, 68, 1), "\xBA") << c.formula;
  }
}

TEST_F(FormOptionsTest, RefusedReplacementFunctionIsEditedAgain) {
  ps.search.replacement_function = "7";
  // The refused text is dropped, the typed-ahead keys are thrown away, one second passes.
  search_until_keys_run_out("Space Up Space \"+elem(24)\" Enter !\"ab\"");
  EXPECT_EQ(backend.paused_seconds(), 1);
  EXPECT_EQ(ps.search.replacement_function, "7");
  EXPECT_TRUE(con.script_empty());
  // The first Esc leaves the editor that reopened after the refusal, the second leaves the form.
  // The item must then be unmarked and the earlier 7 kept.
  search("Space Up Space \"+elem(24)\" Enter Esc Esc");
  EXPECT_TRUE(ps.search.marked(FormItem::with_value));
  EXPECT_FALSE(ps.search.marked(FormItem::use_function));
  EXPECT_EQ(ps.search.replacement_function, "7");
  // An emptied text empties the function and switches it off.
  search("Space Up Space Backspace Enter Esc");
  EXPECT_EQ(ps.search.replacement_function, "");
  EXPECT_TRUE(ps.search.marked(FormItem::with_value));
}

TEST_F(FormOptionsTest, TypesCurrentOnlyCyclesAndSortsTheList) {
  // A field number that walls do not have: changing the type must bring it down to 17, their last
  // field.
  ps.current_field = 22;
  ps.search.object_list[1] = 3;
  ps.search.object_list[2] = 0;
  ps.search.object_list[3] = 2;
  // Slots count from 1 and only the first object_list_count are sorted. If this one were included,
  // -1 would move to the front.
  ps.search.object_list[4] = -1;  // beyond the count: stays where it is
  ps.search.object_list_count = 3;
  search_until_keys_run_out(downs(12) + "Space");
  EXPECT_EQ(ps.current_type, ObjectType::wall);
  EXPECT_EQ(ps.current_field, 17);
  EXPECT_EQ(cells(17, 30, 13), "Walls only   ");
  ps.search.object_list[1] = 2;
  ps.search.object_list[2] = 3;
  ps.search.object_list[3] = 1;
  // Three steps go through all the types and end on walls again.
  search(downs(12) + "Space Space Space Esc");
  EXPECT_EQ(ps.current_type, ObjectType::wall);
  EXPECT_EQ((std::vector<int>{ps.search.object_list[1], ps.search.object_list[2],
                              ps.search.object_list[3], ps.search.object_list[4]}),
            (std::vector<int>{1, 2, 3, -1}));
  EXPECT_TRUE(ps.search.marked(FormItem::types_current));
}

TEST_F(FormOptionsTest, TypesResetTheOtherGroups) {
  // Six downs reach the element list, two more Objects Range and three more Types All. Specific
  // elements and a range are therefore marked before Types All clears them.
  search(downs(6) + "Space Space Enter " + downs(2) + "Space Del Enter Del Enter " + downs(3) +
         "Space Esc");
  // Types All from Objects Range: everything back to All.
  EXPECT_EQ(marked_flags(), (std::vector<FormItem>{FormItem::values_all, FormItem::elements_all,
                                                   FormItem::objects_all, FormItem::types_all,
                                                   FormItem::with_value}));
}

}  // namespace
}  // namespace quarrix

namespace quarrix {
namespace {

// Q in any line editor of the form quits the program at once: the editor hands the Q to
// the form, which quits (the working copy is gone; no key after the Q is read). The form
// stays on the screen then; the form's own Q takes it away first.
TEST_F(FormOptionsTest, QInEveryEditorOfTheFormQuits) {
  const struct {
    const char* what;
    std::string keys;
    bool in_editor;
  } rows[] = {
      {"one value", downs(2) + "Space \"1\"", true},
      {"range, from", downs(3) + "Space \"1\"", true},
      {"range, to", downs(3) + "Space \"1\" Enter \"2\"", true},
      {"bit pattern", downs(4) + "Space \"1\"", true},
      {"objects range", downs(8) + "Space \"1\"", true},
      {"object list", downs(9) + "Space \"1\"", true},
      {"select function", downs(10) + "Space \"1\"", true},
      {"replacement value", "Space Up Up Space \"1\"", true},
      {"replacement function", "Space Up Space \"1\"", true},
      {"the form itself", "Down", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Quitting removes the working copy, so each row needs a newly opened map.
    open("sample", ObjectType::sector);
    // Otherwise a frame left by the row before would pass for this one's.
    con.clear();
    // Taken before the quit, to look for the file afterwards.
    const std::string copy = ps.doc.working_copy_path();
    con.queue_script(parse_key_script(r.keys + " \"q\" Enter"));
    EXPECT_THROW(open_search_form(ps), ProgramQuit);
    // The Enter after Q must be the next key handed out and the last in the script; had the editor
    // or the form read on, it would be gone.
    EXPECT_TRUE(con.wait_key().is(key::enter)) << "the key after Q is left unread";
    EXPECT_TRUE(con.script_empty());
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(con.cell_char(4, 12) == 0xC9, r.in_editor) << "the form's frame\n" << con.dump_text();
  }
}

}  // namespace
}  // namespace quarrix
