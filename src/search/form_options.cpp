/*
 * Carries out what a key press on an item of the search form does. activate_item passes the object
 * items on to activate_object_item and handles the others here: marks are turned over, the marks
 * they exclude are cleared, and the item's editor is opened on its own row. The editors share
 * ps.editor: a caller fills it, runs the editor and reads the result back, so the result has to be
 * taken before the next editor starts. What is accepted goes into ps.search. A formula accepted
 * with a note keeps that note on its row until end_formula_note puts the text back.
 */
#include "search/form_options.h"
#include "console/text_trim.h"

#include <algorithm>
#include <utility>

#include "console/colours.h"
#include "console/glyphs.h"
#include "document/field_catalogue.h"
#include "evaluator/number_text.h"
#include "line_editors/line_editors.h"
#include "search/element_list.h"
#include "search/form_draw.h"
#include "search/formulas.h"
#include "search/object_selection.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

// The text starts at column 45, so the window ends at column 65, short of the last note column,
// 67.
constexpr int k_function_window = 21;

// Also the way back for a cancelled single value or range: it opens the limits fully and sets the
// three marks outright, so it works from whatever marks the caller left.
void values_all_action(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.value_low = -999999;
  s.value_high = 999999;
  s.mark(FormItem::values_all);
  s.mark(FormItem::values_one, false);
  s.mark(FormItem::values_range, false);
  blank_value_line(ps, 7);
  blank_value_line(ps, 8);
}

// Expects values_one to be marked already by toggle_then. Only ESC gives the value up; other exits
// accept it.
void one_editor(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.mark(FormItem::values_all, false);
  s.mark(FormItem::values_range, false);
  blank_value_line(ps, 8);
  if (run_number_editor(ps, 7, 43, 6, s.one_value) == EditorExit::esc) {
    form_write(ps, 7, 43, std::string(8, ' '));
    values_all_action(ps);
    return;
  }
  const float v = ps.editor.value;
  form_write(ps, 7, 43, screen_number(v, 7));
  // Both limits get the same whole number, with halves going to the even neighbour: 2.5 searches
  // for 2. The unrounded 2.5 is kept in one_value as the start of the next edit.
  s.value_low = s.value_high = static_cast<std::int32_t>(nearest_integer(v));
  s.one_value = v;
}

// Serves both as the "off" action of the range item and as the exit of a range left half typed.
void range_cancelled(ProgramState& ps) {
  blank_value_line(ps, 8);
  values_all_action(ps);
}

// Takes two numbers in turn, and each must end with ENTER; any other exit drops the whole range. A
// lower limit already stored does no harm then, because values_all_action resets both limits.
void range_editors(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.mark(FormItem::values_all, false);
  s.mark(FormItem::values_one, false);
  blank_value_line(ps, 7);
  if (run_number_editor(ps, 8, 43, 6, s.range_from_value) != EditorExit::enter)
    return range_cancelled(ps);
  const float low = ps.editor.value;
  form_write(ps, 8, 43, screen_number(low, 7));
  s.value_low = static_cast<std::int32_t>(nearest_integer(low));
  s.range_from_value = low;
  // The label moves right by half the length of the first number to sit between the two. For a
  // text of 4 characters it starts at 48 + 2 = 50 and its 7 characters end at 56, just before the
  // second number at 57.
  const int length = static_cast<int>(number_text(low, 7).size());
  form_write(ps, 8, 48 + length / 2, "  to:  ");
  if (run_number_editor(ps, 8, 57, 6, s.range_to_value) != EditorExit::enter)
    return range_cancelled(ps);
  // The upper end cannot fall below the lower one: after a low of 10, typing 4 gives the range 10
  // to 10.
  const float high = std::max(ps.editor.value, low);
  form_write(ps, 8, 57, screen_number(high, 7));
  s.value_high = static_cast<std::int32_t>(nearest_integer(high));
  s.range_to_value = high;
}

// A bit pattern goes with specific elements, so this also marks those and restricts the search to
// the current type before the editor opens.
void pattern_editor(ProgramState& ps) {
  SearchSettings& s = ps.search;
  // Without this, specific elements would become marked below with none selected; the current
  // field is taken as the selection.
  if (!s.marked(FormItem::elements_specific) && s.selected_field_count == 0) {
    s.field_selection[ps.current_field] = true;
    s.selected_field_count = 1;
  }
  show_selected_field_count(ps);
  s.mark(FormItem::elements_specific);
  s.mark(FormItem::elements_all, false);
  mark_current_type_only(ps);
  draw_check_marks(ps);

  // The mask loop below indexes 16 places, so a stored pattern of any other length is replaced by
  // one that is all "don't care".
  if (s.bit_pattern.size() != 16)
    s.bit_pattern = std::string(16, k_dont_care);
  EditorVariables& e = ps.editor;
  e.row = 9;
  e.column = 44;
  e.bit_pattern = s.bit_pattern;
  e.field_foreground = form_colour::input;
  e.field_background = form_colour::background;
  e.three_state = 1;
  edit_bit_pattern(ps.console, e);
  if (e.exit_code == EditorExit::quit)
    ps.screens.quit(ps);
  s.bit_pattern = e.bit_pattern;

  // A pattern that demands nothing is the same as no pattern, so the item's mark comes off again.
  // Specific elements stay marked.
  if (s.bit_pattern == std::string(16, k_dont_care)) {
    s.mark(FormItem::select_bits, false);
    s.bit_mask = std::string(16, '0');
    blank_value_line(ps, 9);
    return;
  }
  form_write(ps, 9, 44, s.bit_pattern);
  // The mask has a 1 only where the pattern demands a 1; a demanded 0 and a "don't care" both
  // become 0. A pattern starting with 1 then 0 gives a mask starting "10".
  s.bit_mask = std::string(16, '0');
  for (std::size_t i = 0; i < 16; ++i)
    if (s.bit_pattern[i] == '1')
      s.bit_mask[i] = '1';
}

// Wipes the 16 places on the row only. The pattern stays in the settings, so marking the item
// again opens the editor on it.
void select_bits_off(ProgramState& ps) {
  form_write(ps, 9, 44, std::string(16, ' '));
}

// Shared by both type choices: bits, elements and objects were chosen for the former type, so
// their marks return to the "all" state.
void type_resets(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.mark(FormItem::select_bits, false);
  s.mark(FormItem::elements_all);
  s.mark(FormItem::elements_specific, false);
  objects_all_action(ps);
  for (int row : {9, 11, 13, 14, 15})
    blank_value_line(ps, row);
}

void types_all(ProgramState& ps) {
  ps.search.mark(FormItem::types_all);
  ps.search.mark(FormItem::types_current, false);
  type_resets(ps);
}

// Not a toggle: each activation moves on to the next type, even when the item is already marked,
// so repeated presses step through the types.
void types_current_only(ProgramState& ps) {
  mark_current_type_only(ps);
  type_resets(ps);
  // open_object_list cuts the list at the first number beyond the type's last object. In ascending
  // order only the numbers that are too large are lost by that.
  sort_object_list(ps.search);
  ps.current_type = next_type(ps.current_type);
  // The new type may have fewer fields than the old one, so the field number is held to its count.
  ps.current_field = std::min(ps.current_field, field_count(ps.current_type));
  form_write(ps, 17, 30, capital_type_name(ps.current_type) + "s only   ");
}

// ESC keeps the former number. The stored number is written afterwards in either case, so the row
// shows what will be used and not what was typed.
void replacement_value_editor(ProgramState& ps) {
  SearchSettings& s = ps.search;
  blank_value_line(ps, 21);
  if (run_number_editor(ps, 20, 43, 7, static_cast<float>(s.replacement_value)) != EditorExit::esc)
    s.replacement_value = static_cast<std::int32_t>(nearest_integer(ps.editor.value));
  form_write(ps, 20, 43, screen_number(s.replacement_value, 7));
}

// Falls back to the fixed replacement value and shows it again on row 20. The formula text is not
// cleared here, so choosing the function later starts from it.
void replacement_function_off(ProgramState& ps) {
  SearchSettings& s = ps.search;
  blank_value_line(ps, 21);
  blank_value_line(ps, 20);
  form_write(ps, 20, 43, screen_number(s.replacement_value, 7));
  s.mark(FormItem::with_value);
  s.mark(FormItem::use_function, false);
}

// Repeats until a formula evaluates, the text is emptied or ESC is pressed; the last two go back
// to the fixed value. A rejected text is never stored, so after an error the editor opens again on
// the last accepted formula.
void replacement_function_editor(ProgramState& ps) {
  SearchSettings& s = ps.search;
  for (;;) {
    blank_value_line(ps, 20);
    if (run_function_editor(ps, 21, s.replacement_function, s.replacement_function_start) ==
        EditorExit::esc)
      return replacement_function_off(ps);
    const std::string text = ps.editor.edit_text;
    if (text.empty()) {
      s.replacement_function.clear();
      return replacement_function_off(ps);
    }
    if (check_replacement_function(ps, text)) {
      s.replacement_function = trim_blanks(text);
      show_accepted_function(ps, 21, s.replacement_function, FormulaNames::replacement);
      return;
    }
    form_write(ps, 21, 43, "** error **             ");
    // Uses up keys typed ahead, so that they do not run into the reopened editor. The limit of 50
    // stops a key held down from keeping the loop going.
    for (int i = 0; i < 50 && ps.console.poll_key(); ++i) {
    }
    ps.console.pause_seconds(1);
  }
}

void toggle(ProgramState& ps, FormItem item) {
  ps.search.mark(item, !ps.search.marked(item));
}

using FormAction = void (*)(ProgramState&);

// The item's mark turned over: `on` runs when it is now marked, `off` when not.
void toggle_then(ProgramState& ps, FormItem item, FormAction on, FormAction off) {
  // The mark is turned before the action runs, so that an action that is cancelled can set the
  // marks back itself and have the last word.
  toggle(ps, item);
  if (ps.search.marked(item))
    on(ps);
  else
    off(ps);
}

// Right arrow opens the editor of a marked item and does nothing on an unmarked one;
// false where it is taken as Space.
bool right_arrow_taken(ProgramState& ps, FormItem item) {
  FormAction open = nullptr;
  switch (item) {
    case FormItem::values_one:
      open = one_editor;
      break;
    case FormItem::values_range:
      open = range_editors;
      break;
    case FormItem::select_bits:
      open = pattern_editor;
      break;
    case FormItem::elements_specific:
      open = run_element_list;
      break;
    case FormItem::with_value:
      open = replacement_value_editor;
      break;
    case FormItem::use_function:
      open = replacement_function_editor;
      break;
    // These have no editor to open, so activate_item goes on and treats the key as Space.
    case FormItem::types_all:
    case FormItem::types_current:
    case FormItem::auto_replace:
      return false;
    // Items such as values_all swallow the key: reporting it as taken keeps it from acting as
    // Space.
    default:
      return true;
  }
  if (ps.search.marked(item))
    open(ps);
  return true;
}

void replace_panel_on(ProgramState& ps) {
  draw_replace_panel(ps);
}

// Automatic replacing must not outlive the panel it is set on, so the flag and its mark are
// cleared together.
void replace_panel_off(ProgramState& ps) {
  remove_replace_panel(ps);
  ps.search.auto_replace = false;
  ps.search.mark(FormItem::auto_replace, false);
}

void values_one_off(ProgramState& ps) {
  form_write(ps, 7, 43, std::string(8, ' '));
  values_all_action(ps);
}

// The bit pattern goes off as well, because pattern_editor allows one only together with specific
// elements.
void elements_all_action(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.mark(FormItem::elements_all);
  s.mark(FormItem::elements_specific, false);
  s.mark(FormItem::select_bits, false);
  blank_value_line(ps, 9);
  blank_value_line(ps, 11);
}

// The flag is turned over and the mark copied from it, so the two cannot drift apart.
void auto_replace_toggled(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.auto_replace = !s.auto_replace;
  s.mark(FormItem::auto_replace, s.auto_replace);
}

// with_value and use_function exclude each other. Choosing with_value again does not unmark it but
// reopens its editor.
void with_value_chosen(ProgramState& ps) {
  ps.search.mark(FormItem::with_value);
  ps.search.mark(FormItem::use_function, false);
  replacement_value_editor(ps);
}

// A marked "use function" is turned off; otherwise chosen, its editor at the text's end.
void use_function_chosen(ProgramState& ps) {
  SearchSettings& s = ps.search;
  if (s.marked(FormItem::use_function))
    return replacement_function_off(ps);
  s.mark(FormItem::use_function);
  s.mark(FormItem::with_value, false);
  // The full length puts the cursor after the last character. Right arrow skips this step and uses
  // the start length already stored.
  s.replacement_function_start = static_cast<int>(s.replacement_function.size());
  replacement_function_editor(ps);
}

}  // namespace

// Quit is dealt with here, so callers need to test only for ESC or ENTER. The number is left in
// ps.editor.value even after ESC, and each caller decides whether to use it.
EditorExit run_number_editor(ProgramState& ps, int row, int col, int width, float start) {
  EditorVariables& e = ps.editor;
  e.row = row;
  e.column = col;
  e.width = width;
  e.value = start;
  ps.console.set_colours(form_colour::text, form_colour::background);
  edit_number(ps.console, e);
  if (e.exit_code == EditorExit::quit)
    ps.screens.quit(ps);
  return e.exit_code;
}

EditorExit run_function_editor(ProgramState& ps,
                               int row,
                               const std::string& text,
                               int start_length) {
  blank_value_line(ps, row);
  ps.console.write_at(row, 43, ">", form_colour::input, form_colour::background);
  EditorVariables& e = ps.editor;
  e.row = row;
  e.column = 45;
  e.width = k_function_window;
  e.edit_text = text;
  // The cursor counts from 1 and may stand one past the text: a start length of 5 on the text
  // "2*x" is held to 3 and gives place 4.
  e.text_cursor = std::min(start_length, static_cast<int>(text.size())) + 1;
  edit_text(ps.console, e);
  if (e.exit_code == EditorExit::quit)
    ps.screens.quit(ps);
  return e.exit_code;
}

void show_function_text(ProgramState& ps, int row, const std::string& text) {
  blank_value_line(ps, row);
  // A text of 21 characters becomes 18 plus three dots, 21 again, so with the ": " in front the
  // line ends at column 65 at the latest.
  form_write(ps, row, 43, ": " + (text.size() <= 20 ? text : text.substr(0, 18) + "..."));
}

// A note stands in the value's place (column 43) or, when longer, in the item's name's
// too (from column 30, after its mark), up to the frame: it is there for one key only.
constexpr int k_note_first_col = 30, k_value_col = 43, k_note_last_col = 67;

void show_accepted_function(ProgramState& ps,
                            int row,
                            const std::string& text,
                            FormulaNames names) {
  show_function_text(ps, row, text);
  std::string note = slow_formula_note(ps, text, names);
  // The widest place, columns 30 to 67, holds 38 characters.
  if (static_cast<int>(note.size()) > k_note_last_col - k_note_first_col + 1)
    note = "runs slower";  // the suggestion is too long for the row
  if (note.empty())
    return;
  // From column 43 there is room for 25 characters. "runs slower" fits there, while "runs slower:
  // write 2*elemx" has 26 and starts at column 30, over the item's name.
  const int col = static_cast<int>(note.size()) <= k_note_last_col - k_value_col + 1
                      ? k_value_col
                      : k_note_first_col;
  // Blanks up to the frame first, since a note shorter than the formula text would leave the end
  // of that text standing.
  form_write(ps, row, col, std::string(static_cast<std::size_t>(k_note_last_col - col + 1), ' '));
  // In the colour of the current item, which the row is, so that its highlight leaves
  // the note in one colour.
  ps.console.write_at(row, col, note, form_colour::current, form_colour::background);
  ps.console.set_colours(form_colour::text, form_colour::background);
  // Tells end_formula_note which row to restore; 0 means that no note is shown.
  ps.search.note_row = row;
}

void end_formula_note(ProgramState& ps) {
  SearchSettings& s = ps.search;
  if (s.note_row == 0)
    return;
  // Cleared as it is read, so a further call returns at once until another note appears.
  const int row = std::exchange(s.note_row, 0);
  // Restores the item's name and wipes the rest of the note: 12 letters and 26 blanks fill the 38
  // columns from 30 to 67.
  form_write(ps, row, k_note_first_col,
             "use Function" + std::string(k_note_last_col - k_note_first_col - 11, ' '));
  show_function_text(
      ps, row,
      row == item_row(FormItem::use_function) ? s.replacement_function : s.select_function);
  // Writing the name again has painted over the highlight, which is redrawn if the form's cursor
  // is still on this row.
  if (item_row(s.form_cursor) == row)
    highlight_item(ps);
}

// Unlike types_current_only, this neither changes the type nor resets anything, so the object and
// bit editors can call it without losing choices already made.
void mark_current_type_only(ProgramState& ps) {
  ps.search.mark(FormItem::types_current);
  ps.search.mark(FormItem::types_all, false);
}

void activate_item(ProgramState& ps, FormItem item, bool right_arrow) {
  // Relies on the order of FormItem: the object items must stay together, from objects_all to
  // objects_function.
  if (item >= FormItem::objects_all && item <= FormItem::objects_function)
    return activate_object_item(ps, item, right_arrow);
  // A right arrow that is not taken falls through to the switch below and acts as Space.
  if (right_arrow && right_arrow_taken(ps, item))
    return;
  switch (item) {
    case FormItem::and_replace:
      return toggle_then(ps, item, replace_panel_on, replace_panel_off);
    case FormItem::values_all:
      return values_all_action(ps);
    case FormItem::values_one:
      return toggle_then(ps, item, one_editor, values_one_off);
    case FormItem::values_range:
      return toggle_then(ps, item, range_editors, range_cancelled);
    case FormItem::select_bits:
      return toggle_then(ps, item, pattern_editor, select_bits_off);
    case FormItem::elements_all:
      return elements_all_action(ps);
    case FormItem::elements_specific:
      return toggle_then(ps, item, run_element_list, leave_element_list);
    case FormItem::types_all:
      return types_all(ps);
    case FormItem::types_current:
      return types_current_only(ps);
    case FormItem::auto_replace:
      return auto_replace_toggled(ps);
    case FormItem::with_value:
      return with_value_chosen(ps);
    case FormItem::use_function:
      return use_function_chosen(ps);
    default:
      return;
  }
}

}  // namespace quarrix
