/*
 * Draws the search form and its replace panel on the text console, and repaints single items as
 * the cursor and the marks change. Rows come from item_row, so that texts, check marks and
 * highlight meet on the same line. Writing the item texts blanks the marker column, so
 * draw_check_marks has to come after draw_search_form and draw_replace_panel. The panel hangs
 * below the form and shares row 18 with it.
 */
#include "search/form_draw.h"

#include "console/colours.h"
#include "console/screen_box.h"
#include "document/field_catalogue.h"
#include "evaluator/number_text.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

// The form covers rows 4 to 18 and columns 12 to 68. The 1 + 55 + 1 characters of frame_line must
// add up to this width of 57.
constexpr int k_top = 4, k_left = 12, k_width = 57, k_height = 15;
constexpr int k_item_column = 26;
constexpr int k_check_column = 27;

std::string frame_line(char left, char fill, char right) {
  return std::string(1, left) + std::string(55, fill) + std::string(1, right);
}

// Indexed by item number, so the order must follow FormItem. Entry 0 is a filler, as items count
// from 1; the other empty entry is types_current, whose text write_item_texts builds from the
// current type. The four leading blanks fill columns 26 to 29 and leave room for the marker at 27.
const std::string& item_text(FormItem item) {
  static const std::string texts[] = {"",
                                      "    and Replace",
                                      "    All",
                                      "    One",
                                      "    Range",
                                      "    Select Bits",
                                      "    All",
                                      "    Specific",
                                      "    All",
                                      "    Range",
                                      "    Specific",
                                      "    use Function",
                                      "    All",
                                      "",
                                      "    Auto Replace",
                                      "    with Value",
                                      "    use Function"};
  return texts[item_number(item)];
}

void write_item_texts(ProgramState& ps, FormItem first, FormItem last) {
  for (int n = item_number(first); n <= item_number(last); ++n) {
    const auto item = static_cast<FormItem>(n);
    if (item == FormItem::types_current)
      form_write(ps, item_row(item), k_item_column,
                 "    " + capital_type_name(ps.current_type) + "s only");
    else
      form_write(ps, item_row(item), k_item_column, item_text(item));
  }
}

// Works on the item under form_cursor, so an item has to be unhighlighted before the cursor moves
// away. The characters are read back from the screen and written again in the new colour, up to
// column 42, because values start at 43.
void recolour_item(ProgramState& ps, int foreground) {
  TextConsole& con = ps.console;
  const int row = item_row(ps.search.form_cursor);
  for (int col = k_item_column; col <= 42; ++col) {
    const char ch = static_cast<char>(con.cell_char(row, col));
    con.write_at(row, col, std::string_view(&ch, 1), foreground, form_colour::background);
  }
  // The loop has painted column 27 too, so the marker gets its own colour back.
  const char mark = static_cast<char>(con.cell_char(row, k_check_column));
  con.write_at(row, k_check_column, std::string_view(&mark, 1), form_colour::check,
               form_colour::background);
}

}  // namespace

std::string capital_type_name(ObjectType type) {
  const std::string upper(type_name_upper(type));
  // An empty lower-case name would make substr(1) throw.
  const std::string lower(type_name_lower(type));
  return upper.substr(0, 1) + lower.substr(1);
}

void form_write(ProgramState& ps, int row, int col, const std::string& text) {
  ps.console.write_at(row, col, text, form_colour::text, form_colour::background);
}

void blank_value_line(ProgramState& ps, int row) {
  ps.console.set_colours(form_colour::text, form_colour::background);
  ps.console.blank(row, 43, 24);
}

void draw_search_form(ProgramState& ps) {
  TextConsole& con = ps.console;
  // Saved before the frame overwrites these cells. The panel's rows 19 to 22 lie outside this box,
  // so remove_replace_panel has to blank them itself.
  save_screen_box(ps.console, ps.box_record, k_top, k_left, k_width, k_height);
  con.set_colours(form_colour::frame, form_colour::background);
  draw_frame(ps.console, k_top, k_left, k_width, k_height);
  con.write_at(5, 13, " SEARCH:");
  con.set_colours(form_colour::label, form_colour::background);
  con.write_at(6, 13, "   Value(s):");
  con.write_at(10, 13, "   Elements:");
  con.write_at(12, 13, "   Objects:");
  con.write_at(16, 13, "   Type(s):");
  write_item_texts(ps, FormItem::and_replace, FormItem::types_current);
}

void draw_check_marks(ProgramState& ps) {
  TextConsole& con = ps.console;
  const SearchSettings& s = ps.search;
  // Without the panel the last item is types_current on row 17; going on would put marks below the
  // form, from row 19.
  const FormItem last =
      s.marked(FormItem::and_replace) ? FormItem::use_function : FormItem::types_current;
  con.set_colours(form_colour::check, form_colour::background);
  for (int n = 1; n <= item_number(last); ++n) {
    const auto item = static_cast<FormItem>(n);
    con.write_at(item_row(item), k_check_column, s.marked(item) ? "\x10" : " ");
  }
  con.set_colours(form_colour::text, form_colour::background);
}

void highlight_item(ProgramState& ps) {
  recolour_item(ps, form_colour::current);
}

void unhighlight_item(ProgramState& ps) {
  recolour_item(ps, form_colour::text);
}

void draw_replace_panel(ProgramState& ps) {
  TextConsole& con = ps.console;
  con.set_colours(form_colour::frame, form_colour::background);
  // Row 18 is the form's bottom border (4 + 15 - 1), turned here into a divider;
  // remove_replace_panel closes it again.
  con.write_at(18, k_left, frame_line('\xCC', '\xCD', '\xB9'));
  // Clears the inside, so labels and item texts must come after.
  for (int row = 19; row <= 21; ++row)
    con.write_at(row, k_left, frame_line('\xBA', ' ', '\xBA'));
  con.write_at(22, k_left, frame_line('\xC8', '\xCD', '\xBC'));
  con.write_at(19, 13, " REPLACE:");
  con.write_at(20, 13, "   Method:", form_colour::label, form_colour::background);
  write_item_texts(ps, FormItem::auto_replace, FormItem::use_function);
  // The rows were just cleared, so a value already set is written again beside its option on row
  // 20.
  if (ps.search.marked(FormItem::with_value))
    form_write(ps, 20, 43, screen_number(ps.search.replacement_value, 7));
}

void remove_replace_panel(ProgramState& ps) {
  TextConsole& con = ps.console;
  con.write_at(18, k_left, frame_line('\xC8', '\xCD', '\xBC'), form_colour::frame,
               form_colour::background);
  con.set_colours(colour::yellow, colour::black);
  // 320 cells are four rows of 80, the panel's rows 19 to 22.
  con.blank(19, 1, 320);
}

}  // namespace quarrix
