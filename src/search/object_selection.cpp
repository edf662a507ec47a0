/*
 * Runs the object items of the search form: all objects, a range, a list of numbers or a select
 * formula. activate_object_item sets the marks and opens the matching editor, and
 * objects_all_action is where cancelled ranges end up. The list is numbered from 1, with
 * object_list_count entries in use and object_list_cursor on one of them; drawing and editing both
 * work from these two. Some texts typed as a formula fill the list instead, and then control
 * passes to open_object_list.
 */
#include "search/object_selection.h"
#include "console/screen_layout.h"
#include "console/text_trim.h"

#include <algorithm>
#include <limits>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_rows.h"
#include "evaluator/number_text.h"
#include "search/form_draw.h"
#include "search/form_options.h"
#include "search/formulas.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

// Ins starts a new entry only while the list holds fewer than 99.
constexpr int k_insert_limit = 99;
// Numbers typed one after the other can go on to entry 999. There the cursor stays, and a further
// number overwrites that entry.
constexpr int k_typed_limit = 999;

// Objects are numbered from 0, so a type with 50 objects ends at 49, and one with none gives -1.
int last_object(const ProgramState& ps) {
  return ps.object_count(ps.current_type) - 1;
}

// Held to the 16-bit range instead of wrapping round: 40000 becomes 32767, not a negative number.
std::int16_t list_entry(long long value) {
  return static_cast<std::int16_t>(std::clamp<long long>(
      value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// Reads the first and last object in turn. ESC at either one gives up the range and goes back to
// all objects.
void range_editors(ProgramState& ps) {
  SearchSettings& s = ps.search;
  const int last = last_object(ps);
  if (run_number_editor(ps, 13, 43, 5, static_cast<float>(s.object_range_first)) == EditorExit::esc)
    return objects_all_action(ps);
  // The number is brought into the type's range: with a last object of 49, typing -3 gives 0 and
  // typing 80 gives 49.
  long long first = nearest_integer(ps.editor.value);
  if (first < 0)
    first = 0;
  if (first > last)
    first = last;
  form_write(ps, 13, 43, number_text(static_cast<double>(first), 7) + "    ");
  s.object_range_first = static_cast<int>(first);
  const int length = static_cast<int>(number_text(s.object_range_first + 1, 7).size());
  form_write(ps, 13, 48 + length / 2, "  to:  ");
  if (run_number_editor(ps, 13, 57, 5, static_cast<float>(s.object_range_last)) == EditorExit::esc)
    return objects_all_action(ps);
  // Raised to the first object, then cut to the last. As the first is already no greater than the
  // last, the cut cannot turn the range round.
  long long upper = std::max(nearest_integer(ps.editor.value), first);
  if (upper > last)
    upper = last;
  form_write(ps, 13, 57, screen_number(static_cast<double>(upper), 7));
  s.object_range_last = static_cast<int>(upper);
}

// The formula's mark is left alone when the range is turned on, so a range and a select formula
// can both be marked. Turning the range off goes through objects_all_action, which clears the
// formula's mark too.
void toggle_range(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.mark(FormItem::objects_range, !s.marked(FormItem::objects_range));
  s.mark(FormItem::objects_all, false);
  s.mark(FormItem::objects_specific, false);
  mark_current_type_only(ps);
  blank_value_line(ps, 14);
  const int last = last_object(ps);
  // The stored range may come from a type with more objects, so it is cut before it serves as the
  // editors' starting values.
  s.object_range_first = std::min(s.object_range_first, last);
  s.object_range_last = std::min(s.object_range_last, last);
  if (!s.marked(FormItem::objects_range))
    return objects_all_action(ps);
  range_editors(ps);
}

std::string list_label(const ProgramState& ps) {
  return capital_type_name(ps.current_type) + " #";
}

// The number follows directly after the label at column 49. Drawing and editing both ask here, so
// they stay aligned whatever the length of the type's name.
int entry_column(const ProgramState& ps) {
  return 49 + static_cast<int>(list_label(ps).size());
}

void draw_list_line(ProgramState& ps) {
  const SearchSettings& s = ps.search;
  for (int row : {13, 15, 14})
    blank_value_line(ps, row);
  form_write(ps, 14, 44, number_text(s.object_list_cursor, 7) + ")");
  form_write(ps, 14, 49, list_label(ps));
  if (s.object_list_count > 0)
    form_write(ps, 14, entry_column(ps), screen_number(s.object_list[s.object_list_cursor], 7));
}

// Numbers typed one after the other, each at the list cursor, until ESC.
void edit_entries(ProgramState& ps) {
  SearchSettings& s = ps.search;
  for (;;) {
    // A reference to the entry under the cursor. The number is stored through it before the cursor
    // moves on.
    auto& slot = s.object_list[s.object_list_cursor];
    const EditorExit code = run_number_editor(ps, 14, entry_column(ps), 5, slot);
    form_write(ps, 14, entry_column(ps), screen_number(ps.editor.value, 7));
    if (code == EditorExit::esc) {
      // ESC drops the number being typed. The cursor may stand on the unused place after the end,
      // so with 3 entries it returns from 4 to 3; on an empty list it stays at 1.
      s.object_list_cursor = std::max(1, std::min(s.object_list_cursor, s.object_list_count));
      return;
    }
    slot = list_entry(nearest_integer(ps.editor.value));
    // The count grows only when the place after the end is filled: writing entry 4 of 3 makes it
    // 4, while changing entry 2 leaves it at 3.
    s.object_list_count = std::max(s.object_list_count, s.object_list_cursor);
    if (s.object_list_cursor < k_typed_limit)
      ++s.object_list_cursor;
    draw_list_line(ps);
  }
}

// ENTER accepts a list that has entries. ESC, or ENTER on an empty list, goes back to all objects,
// but the entries stay stored for the next time.
void list_editor(ProgramState& ps) {
  SearchSettings& s = ps.search;
  TextConsole& con = ps.console;
  for (;;) {
    draw_list_line(ps);
    const Key k = con.wait_key();
    // Any key wipes the legend that F2 may have put up, before the key itself is acted on.
    con.set_colours(colour::black, colour::black);
    con.blank(k_legend_row, 1, 80);
    if (k.is(key::enter) && s.object_list_count > 0) {
      blank_value_line(ps, 14);
      form_write(ps, 14, 43, screen_number(s.object_list_count, 7) + "object(s) selected");
      return;
    }
    if (k.is(key::enter) || k.is(key::esc)) {
      blank_value_line(ps, 14);
      s.mark(FormItem::objects_specific, false);
      s.mark(FormItem::objects_all);
      return;
    }
    if (k.is(key::space) || k.is_ext(scan::right)) {
      edit_entries(ps);
    } else if (k.is_ext(scan::up)) {
      // Up moves towards higher entry numbers and Down towards entry 1.
      if (s.object_list_cursor < s.object_list_count)
        ++s.object_list_cursor;
    } else if (k.is_ext(scan::down)) {
      if (s.object_list_cursor > 1)
        --s.object_list_cursor;
    } else if (k.is_ext(scan::ins)) {
      if (s.object_list_count < k_insert_limit) {
        s.object_list_cursor = s.object_list_count + 1;
        edit_entries(ps);
      }
    } else if (k.is_ext(scan::del)) {
      if (s.object_list_count > 0) {
        --s.object_list_count;
        // The last entry was deleted, so nothing has to move and the cursor steps back, though not
        // below 1.
        if (s.object_list_cursor > s.object_list_count) {
          s.object_list_cursor = std::max(1, s.object_list_count);
        } else {
          // Entries after the cursor move up by one (entry k is at begin() + k - 1).
          auto first = s.object_list.begin() + (s.object_list_cursor - 1);
          // The count is already lowered, so the source ends with the former last entry. Deleting
          // the second of 5, 6, 7 copies the 7 over the 6 and leaves 5, 7.
          std::copy(first + 1, s.object_list.begin() + s.object_list_count + 1, first);
        }
      }
    } else if (k.is_letter('q')) {
      ps.screens.quit(ps);
    } else if (k.is_ext(scan::f2)) {
      show_legend(ps.console, std::string{k_arrow_right} + ' ' + arrows_up_down() +
                                  "  SPACE  ENTER  ESC  Q  F2");
    }
  }
}

// All objects are marked only if no range is, since a range can stand beside the formula. The text
// is kept for the next time.
void select_function_off(ProgramState& ps) {
  SearchSettings& s = ps.search;
  blank_value_line(ps, 15);
  s.mark(FormItem::objects_function, false);
  if (!s.marked(FormItem::objects_range))
    s.mark(FormItem::objects_all);
}

// Repeats until a formula is accepted, emptied or cancelled, or the text turns out to stand for a
// list. After an error it opens again on the stored formula, not on the rejected text.
void select_function_editor(ProgramState& ps) {
  SearchSettings& s = ps.search;
  for (;;) {
    blank_value_line(ps, 14);
    if (run_function_editor(ps, 15, s.select_function, s.select_function_start) == EditorExit::esc)
      return select_function_off(ps);
    const std::string text = ps.editor.edit_text;
    if (text.empty()) {
      s.select_function.clear();
      return select_function_off(ps);
    }
    // The shorthands are tried before the formula check. They fill the object list, and
    // select_function keeps its former text.
    if (contains_no_case(text, "objsrch()")) {
      apply_found_objects(s);
      return open_object_list(ps);
    }
    if (apply_walls_shorthand(ps, text) || apply_sprites_shorthand(ps, text)) {
      s.object_list_cursor = 1;
      return open_object_list(ps);
    }
    if (check_select_function(ps, text)) {
      s.select_function = trim_blanks(text);
      show_accepted_function(ps, 15, s.select_function, FormulaNames::counters);
      return;
    }
    form_write(ps, 15, 43, "** error **             ");
    ps.console.pause_seconds(1);
  }
}

}  // namespace

// Resets marks and rows only. The range, the list and the formula text remain in the settings and
// come back when their item is chosen again.
void objects_all_action(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.mark(FormItem::objects_all);
  s.mark(FormItem::objects_range, false);
  s.mark(FormItem::objects_specific, false);
  s.mark(FormItem::objects_function, false);
  for (int row : {13, 14, 15})
    blank_value_line(ps, row);
}

// begin() is entry 1, so this covers exactly the entries in use and leaves the rest of the array
// alone.
void sort_object_list(SearchSettings& s) {
  std::sort(s.object_list.begin(), s.object_list.begin() + s.object_list_count);
}

void apply_found_objects(SearchSettings& s) {
  for (int i = 1; i <= k_object_list_capacity; ++i)
    s.object_list[i] = list_entry(s.found_list[i]);
  s.object_list_count = s.found_list_count;
  s.object_list_cursor = 1;
}

// The marks are drawn before the list editor takes over, because its loop redraws only the list's
// own rows.
void open_object_list(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.mark(FormItem::objects_specific);
  s.mark(FormItem::objects_all, false);
  s.mark(FormItem::objects_range, false);
  s.mark(FormItem::objects_function, false);
  mark_current_type_only(ps);
  draw_check_marks(ps);
  const int last = last_object(ps);
  // The list is cut at the first number beyond the type's last object, and whatever follows goes
  // with it: with a last object of 49, the entries 3, 40, 60, 7 become 3, 40.
  for (int i = 1; i <= s.object_list_count; ++i)
    if (s.object_list[i] > last) {
      s.object_list_count = i - 1;
      break;
    }
  // The cut may have left the cursor beyond the end. An empty list still needs a cursor of 1.
  s.object_list_cursor = std::clamp(s.object_list_cursor, 1, std::max(1, s.object_list_count));
  list_editor(ps);
}

// Right arrow only reopens the editor of an item already marked, while Space or ENTER changes the
// marks.
void activate_object_item(ProgramState& ps, FormItem item, bool right_arrow) {
  SearchSettings& s = ps.search;
  switch (item) {
    case FormItem::objects_all:
      if (!right_arrow)
        objects_all_action(ps);
      return;
    case FormItem::objects_range:
      if (!right_arrow)
        return toggle_range(ps);
      if (s.marked(FormItem::objects_range))
        range_editors(ps);
      return;
    case FormItem::objects_specific:
      if (right_arrow) {
        if (s.marked(FormItem::objects_specific))
          open_object_list(ps);
        return;
      }
      s.mark(FormItem::objects_specific, !s.marked(FormItem::objects_specific));
      // Space starts at the first entry; Right arrow above keeps the cursor where it was, as far
      // as the list still reaches.
      s.object_list_cursor = 1;
      if (s.marked(FormItem::objects_specific))
        return open_object_list(ps);
      blank_value_line(ps, 14);
      s.mark(FormItem::objects_all);
      return;
    case FormItem::objects_function:
      if (right_arrow) {
        if (s.marked(FormItem::objects_function))
          select_function_editor(ps);
        return;
      }
      if (s.marked(FormItem::objects_function))
        return select_function_off(ps);
      // The range mark is not cleared here, which lets the formula apply together with a range.
      s.mark(FormItem::objects_function);
      s.mark(FormItem::objects_all, false);
      s.mark(FormItem::objects_specific, false);
      mark_current_type_only(ps);
      draw_check_marks(ps);
      s.select_function_start = static_cast<int>(s.select_function.size());
      return select_function_editor(ps);
    default:
      return;
  }
}

}  // namespace quarrix
