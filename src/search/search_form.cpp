#include "search/search_form.h"

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_box.h"
#include "console/screen_rows.h"
#include "search/form_draw.h"
#include "search/form_options.h"
#include "search/search_run.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

void reset_for_opening(ProgramState& ps) {
  SearchSettings& s = ps.search;
  s.marks.fill(0);
  for (int f : {flag::values_all, flag::elements_all, flag::objects_all, flag::types_current,
                flag::with_value})
    s.mark(f);
  s.form_cursor = FormItem::and_replace;
  s.value_low = -999999;
  s.value_high = 999999;
  s.element_cursor = ps.current_field;
  s.auto_replace = false;
  s.object_list_cursor = s.object_list_count;
  SearchRun& r = ps.run;
  r.found_count = r.changed_count = r.skipped_count = r.out_of_range_count = r.same_count = 0;
}

// The last item: the replace panel's when it is shown.
FormItem last_item(const SearchSettings& s) {
  return s.marked(flag::and_replace) ? FormItem::use_function : FormItem::types_current;
}

FormItem next_item(const SearchSettings& s, FormItem item) {
  if (item == last_item(s))
    return FormItem::and_replace;
  if (item == FormItem::types_current)
    return FormItem::auto_replace;
  return static_cast<FormItem>(item_number(item) + 1);
}

FormItem previous_item(const SearchSettings& s, FormItem item) {
  if (item == FormItem::and_replace)
    return last_item(s);
  if (item == FormItem::auto_replace)
    return FormItem::types_current;
  return static_cast<FormItem>(item_number(item) - 1);
}

void back_to_browser(ProgramState& ps) {
  restore_screen_box(ps.console, ps.box_record);
  ps.console.set_colours(colour::black, colour::black);
  blank_rows(ps.console, 19, 4);
  clamp_current_object(ps);
  if (ps.object_count(ps.current_type) > 0) {
    ps.screens.show_object(ps);
    ps.screens.highlight_field(ps);
  }
}

}  // namespace

void open_search_form(ProgramState& ps) {
  SearchSettings& s = ps.search;
  TextConsole& con = ps.console;
  reset_for_opening(ps);
  draw_search_form(ps);
  draw_check_marks(ps);
  highlight_item(ps);
  for (;;) {
    const Key k = con.wait_key();
    con.set_colours(colour::white, colour::black);
    con.blank(24, 1, 80);
    if (k.is_letter('q')) {
      restore_screen_box(ps.console, ps.box_record);
      con.set_colours(colour::black, colour::black);
      blank_rows(ps.console, 9, 16);
      ps.screens.quit(ps);
    }
    if (k.is(key::esc))
      return back_to_browser(ps);
    if (k.is(key::tab) || k.is_ext(scan::down) || k.is_ext(scan::up)) {
      unhighlight_item(ps);
      s.form_cursor =
          k.is_ext(scan::up) ? previous_item(s, s.form_cursor) : next_item(s, s.form_cursor);
      highlight_item(ps);
      continue;
    }
    const bool right = k.is_ext(scan::right);
    if (k.is(key::space) || k.is(key::enter) || right) {
      activate_item(ps, s.form_cursor, right);
      draw_check_marks(ps);
      highlight_item(ps);
    } else if (k.is_ext(scan::f2)) {
      show_legend(ps.console, std::string{k_arrow_right} + ' ' + arrows_up_down() +
                                  "  TAB  SPACE  ENTER  ESC  Q  F2 F5");
    } else if (k.is_ext(scan::f5)) {
      run_search(ps);
      return;
    }
  }
}

}  // namespace quarrix
