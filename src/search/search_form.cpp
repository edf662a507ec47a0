/*
 * Runs the search form as a modal loop over one table of keys. Opening resets the settings and the
 * hit counters, draws the form, and then hands each key to the table row that matches it. Handlers
 * move the cursor, activate the item under it or show the legend, and the loop ends when one
 * returns KeyNext::leave. The cursor and the marks live in ps.search, which the run reads after
 * F5.
 */
#include "search/search_form.h"

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/key_table.h"
#include "console/screen_box.h"
#include "console/screen_layout.h"
#include "console/screen_rows.h"
#include "search/form_draw.h"
#include "search/form_options.h"
#include "search/search_run.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

void reset_for_opening(ProgramState& ps) {
  SearchSettings& s = ps.search;
  // The marks are emptied first, so that just the defaults listed below are set, whatever the last
  // use of the form left behind.
  s.marks.fill(0);
  for (FormItem f : {FormItem::values_all, FormItem::elements_all, FormItem::objects_all,
                     FormItem::types_current, FormItem::with_value})
    s.mark(f);
  s.form_cursor = FormItem::and_replace;
  s.value_low = -999999;
  s.value_high = 999999;
  s.element_cursor = ps.current_field;
  s.auto_replace = false;
  s.note_row = 0;
  // The object list itself survives from one opening to the next; its cursor starts on the last
  // entry.
  s.object_list_cursor = s.object_list_count;
  SearchRun& r = ps.run;
  // These totals are zeroed here and not in start_run, which resets only the select counter and
  // the hit positions. A run started without this reset would add to the previous totals.
  r.found_count = r.changed_count = r.skipped_count = r.out_of_range_count = r.same_count = 0;
}

// The last item: the replace panel's when it is shown.
FormItem last_item(const SearchSettings& s) {
  return s.marked(FormItem::and_replace) ? FormItem::use_function : FormItem::types_current;
}

// Steps down in a ring whose length depends on the replace panel. With and_replace unmarked,
// types_current wraps to and_replace; with it marked, types_current leads into the panel at
// auto_replace, and use_function wraps instead.
FormItem next_item(const SearchSettings& s, FormItem item) {
  if (item == last_item(s))
    return FormItem::and_replace;
  if (item == FormItem::types_current)
    return FormItem::auto_replace;
  return static_cast<FormItem>(item_number(item) + 1);
}

// The mirror of next_item: each special case there needs its counterpart here, or Up would not
// retrace Down.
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
  blank_rows(ps.console, k_prompt_row, 4);
  // The object number is brought into range before anything is drawn from it; a type with no
  // objects draws nothing.
  clamp_current_object(ps);
  if (ps.object_count(ps.current_type) > 0) {
    ps.screens.show_object(ps);
    ps.screens.highlight_field(ps);
  }
}

KeyNext move_cursor(ProgramState& ps, const Key& k) {
  SearchSettings& s = ps.search;
  // The highlight is taken off before form_cursor changes, since the call is given no item and the
  // old position would otherwise be lost.
  unhighlight_item(ps);
  s.form_cursor =
      k.is_ext(scan::up) ? previous_item(s, s.form_cursor) : next_item(s, s.form_cursor);
  highlight_item(ps);
  return KeyNext::stay;
}

// Space and Enter share this handler with the right arrow; the flag tells activate_item which it
// was. The check marks are redrawn afterwards because activation can change them.
KeyNext activate(ProgramState& ps, const Key& k) {
  activate_item(ps, ps.search.form_cursor, k.is_ext(scan::right));
  draw_check_marks(ps);
  highlight_item(ps);
  return KeyNext::stay;
}

// Declared ahead because the key table names this handler, while its body reads the table.
KeyNext form_legend(ProgramState& ps, const Key&);

// The form's keys, in the order of its F2 legend (see console/key_table.h).
constexpr KeyRow<ProgramState> k_form_keys[] = {
    {KeyMatch::extended(scan::right), k_right_text, "open the editor of a marked option", activate},
    {KeyMatch::extended(scan::up), k_up_text, "the option above", move_cursor,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::down), k_down_text, "the next option", move_cursor,
     LegendJoin::same_group},
    {KeyMatch::ordinary(key::tab), "TAB", "the next option", move_cursor},
    {KeyMatch::ordinary(key::space), "SPACE", "mark the option or open its editor", activate},
    {KeyMatch::ordinary(key::enter), "ENTER", "mark the option or open its editor", activate},
    {KeyMatch::ordinary(key::esc), "ESC", "back to the browser",
     [](ProgramState& ps, const Key&) {
       back_to_browser(ps);
       return KeyNext::leave;
     }},
    {KeyMatch::letter('q'), "Q", "quit (asks to save changes)",
     [](ProgramState& ps, const Key&) -> KeyNext {
       restore_screen_box(ps.console, ps.box_record);
       ps.console.set_colours(colour::black, colour::black);
       blank_rows(ps.console, k_object_row, k_object_rows);
       ps.screens.quit(ps);
     }},
    {KeyMatch::extended(scan::f2), "F2", "the keys of the form on the bottom row", form_legend},
    {KeyMatch::extended(scan::f5), "F5", "run the search",
     [](ProgramState& ps, const Key&) {
       // No back_to_browser is needed here: the run removes the form's box itself and ends on the
       // browser screen.
       run_search(ps);
       return KeyNext::leave;
     },
     LegendJoin::same_group},
};

KeyNext form_legend(ProgramState& ps, const Key&) {
  show_legend(ps.console, key_legend<ProgramState>(k_form_keys));
  return KeyNext::stay;
}

}  // namespace

std::vector<KeyLine> search_form_key_lines() {
  return key_lines<ProgramState>(k_form_keys);
}

void open_search_form(ProgramState& ps) {
  TextConsole& con = ps.console;
  reset_for_opening(ps);
  draw_search_form(ps);
  draw_check_marks(ps);
  highlight_item(ps);
  for (;;) {
    const Key k = con.wait_key();
    end_formula_note(ps);
    con.set_colours(colour::white, colour::black);
    // The legend row is blanked before the key is looked up, so a legend lasts until the next key,
    // even one the form does not know, and F2 can draw it afresh.
    con.blank(k_legend_row, 1, 80);
    const auto* row = find_key_row<ProgramState>(k_form_keys, k);
    if (row != nullptr && row->handler(ps, k) == KeyNext::leave)
      return;
  }
}

}  // namespace quarrix
