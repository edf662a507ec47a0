/*
 * Lets the user step through the fields of the current type, one at a time on row 11, and mark
 * some of them in the search settings. The loop draws the field under the cursor, waits for a key
 * and acts on it until ENTER or ESC. ENTER with something marked shows the count; ESC, or ENTER
 * with nothing marked, falls back to all elements.
 */
#include "search/element_list.h"

#include <algorithm>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_layout.h"
#include "console/screen_rows.h"
#include "document/field_catalogue.h"
#include "evaluator/number_text.h"
#include "search/form_draw.h"
#include "search/form_options.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

void show_element(ProgramState& ps) {
  const SearchSettings& s = ps.search;
  const int f = s.element_cursor;
  const bool selected = s.field_selection[f];
  // These six cells go first: they wipe the digits of a longer number shown before.
  ps.console.write_at(11, 43, std::string("  ") + (selected ? '\x10' : ' ') + "   ",
                      form_colour::input, form_colour::background);
  const std::string number = number_text(f, 7);
  std::string name(field_name(ps.current_type, f));
  name.resize(16, ' ');
  // The number ends at column 49 whatever its length, so "> " stays put: one character starts at
  // 49, two at 48.
  form_write(ps, 11, 50 - static_cast<int>(number.size()), number + "> " + name);
}

int count_selected(const SearchSettings& s, ObjectType type) {
  int count = 0;
  // Fields count from 1; flags past the type's last field are left out.
  for (int f = 1; f <= field_count(type); ++f)
    count += s.field_selection[f] ? 1 : 0;
  return count;
}

}  // namespace

void show_selected_field_count(ProgramState& ps) {
  blank_value_line(ps, 11);
  form_write(ps, 11, 43, screen_number(ps.search.selected_field_count, 7) + "element(s) selected");
}

// The flags in field_selection stay as they are; the check marks on the screen are not redrawn
// here.
void leave_element_list(ProgramState& ps) {
  SearchSettings& s = ps.search;
  blank_value_line(ps, 11);
  s.mark(FormItem::elements_all);
  s.mark(FormItem::elements_specific, false);
  s.mark(FormItem::select_bits, false);
  form_write(ps, 9, 44, std::string(16, ' '));
}

void run_element_list(ProgramState& ps) {
  SearchSettings& s = ps.search;
  TextConsole& con = ps.console;
  s.mark(FormItem::elements_specific);
  s.mark(FormItem::elements_all, false);
  mark_current_type_only(ps);
  draw_check_marks(ps);
  const int last = field_count(ps.current_type);
  // The cursor may come from a type with more fields: 9 becomes 5 when the last is 5. The clamp
  // needs at least one field.
  s.element_cursor = std::clamp(s.element_cursor, 1, last);
  for (;;) {
    show_element(ps);
    const Key k = con.wait_key();
    con.set_colours(colour::black, colour::black);
    // Wipes a legend left by F2, so it has to run before F2 draws a new one.
    con.blank(k_legend_row, 1, 80);
    if (k.is_ext(scan::up)) {
      s.element_cursor = s.element_cursor == 1 ? last : s.element_cursor - 1;
    } else if (k.is_ext(scan::down)) {
      s.element_cursor = s.element_cursor == last ? 1 : s.element_cursor + 1;
    } else if (k.is(key::space)) {
      bool& sel = s.field_selection[s.element_cursor];
      // The count is not updated here; ENTER works it out afresh.
      sel = !sel;
    } else if (k.is_ext(scan::del)) {
      for (int f = 1; f <= last; ++f)
        s.field_selection[f] = false;
      s.selected_field_count = 0;
    } else if (k.is(key::enter)) {
      s.selected_field_count = count_selected(s, ps.current_type);
      if (s.selected_field_count == 0)
        return leave_element_list(ps);
      return show_selected_field_count(ps);
    } else if (k.is(key::esc)) {
      return leave_element_list(ps);
    } else if (k.is_letter('q')) {
      ps.screens.quit(ps);
    } else if (k.is_ext(scan::f2)) {
      show_legend(ps.console, arrows_up_down() + "  SPACE  DEL  ENTER  ESC  Q  F2");
    }
  }
}

}  // namespace quarrix
