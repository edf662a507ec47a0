/*
 * Runs the object browser as two key loops, one for a type with objects and one for a type
 * without, each driven by its own table of key rows. A loop waits for a key, blanks the lower rows
 * and lets the matching row's handler answer with a KeyNext that says how to go on. Handlers work
 * together through ProgramState: the current type, object and field, and whether the field
 * selection is on. An empty type goes through no_objects_state before show_object reads an object.
 * The tables also supply the legends and the key lines, so keys and their descriptions stay
 * together.
 */
#include "shell/browser_loop.h"

#include <optional>

#include "console/key_table.h"
#include "console/screen_layout.h"
#include "editing/value_editor.h"
#include "plan_view/plan_screen.h"
#include "search/search_form.h"
#include "shell/browser.h"
#include "shell/browser_links.h"
#include "shell/check_list.h"
#include "shell/run_program.h"
#include "shell/undo_redo.h"

namespace quarrix {

namespace {

// Callers dereference the result without a test, so their handlers may stand only in rows for
// ALT1, ALT2 or ALT3; with another key the optional is empty.
std::optional<ObjectType> alt_type(const Key& k) {
  if (k.is_ext(scan::alt_1))
    return ObjectType::sector;
  if (k.is_ext(scan::alt_2))
    return ObjectType::wall;
  if (k.is_ext(scan::alt_3))
    return ObjectType::sprite;
  return std::nullopt;
}

// ---- the state without objects ----

KeyNext no_objects_legend(ProgramState& ps, const Key&);

// Every key but Q and Esc first blanks the object's title row.
KeyNext blank_title(ProgramState& ps) {
  blank_rows(ps.console, k_object_row, 1);
  return KeyNext::stay;
}

// Choosing another empty type, or the same one again, returns redraw, so the message is written
// anew with that type's name. Only a type with objects ends the state.
KeyNext no_objects_type(ProgramState& ps, const Key& k) {
  blank_title(ps);
  const ObjectType t = *alt_type(k);
  switch_type(ps, t);
  return ps.object_count(t) > 0 ? KeyNext::leave : KeyNext::redraw;
}

// What keys common to several screens do.
constexpr std::string_view k_leave_text = "leave the map (asks to save changes) and choose another";
constexpr std::string_view k_quit_text = "quit (asks to save changes)";
constexpr std::string_view k_types_text = "show sectors, walls, sprites";
constexpr std::string_view k_help_text = "help";
constexpr std::string_view k_legend_text = "the keys of the current screen on the bottom row";
constexpr std::string_view k_save_text = "save the map under a name you confirm";

// The keys while the current type has no objects. Add a key here as a row.
constexpr KeyRow<ProgramState> k_no_objects_keys[] = {
    {KeyMatch::ordinary(key::esc), "ESC", k_leave_text,
     [](ProgramState& ps, const Key&) -> KeyNext { leave_map(ps); }},
    {KeyMatch::letter('q'), "Q", k_quit_text,
     [](ProgramState& ps, const Key&) -> KeyNext { quit_program(ps); }},
    {KeyMatch::extended(scan::alt_1), "ALT1", k_types_text, no_objects_type},
    {KeyMatch::extended(scan::alt_2), "ALT2", k_types_text, no_objects_type,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::alt_3), "ALT3", k_types_text, no_objects_type,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::f1), "F1", k_help_text,
     [](ProgramState& ps, const Key&) {
       blank_title(ps);
       show_help(ps);
       return KeyNext::stay;
     }},
    {KeyMatch::extended(scan::f2), "F2", k_legend_text, no_objects_legend, LegendJoin::same_group},
    {KeyMatch::extended(scan::f3), "F3", k_save_text,
     [](ProgramState& ps, const Key&) {
       blank_title(ps);
       save_map_as(ps);
       return KeyNext::stay;
     },
     LegendJoin::same_group},
};

// Defined after the table because it reads it, and declared before it because the F2 row names it.
KeyNext no_objects_legend(ProgramState& ps, const Key&) {
  blank_title(ps);
  show_legend(ps.console, key_legend<ProgramState>(k_no_objects_keys));
  return KeyNext::stay;
}

// Shown while the current type has no objects. Returns when a type with objects has
// become current.
void no_objects_state(ProgramState& ps) {
  auto& con = ps.console;
  for (;;) {
    con.write_at(k_message_row, 1,
                 std::string(" * There are no ") + std::string(type_name_lower(ps.current_type)) +
                     "s in this MAP.",
                 colour::yellow, colour::black);
    // The inner loop waits without writing the message again; a redraw falls out to the outer
    // loop, which writes it for the type now current.
    KeyNext next = KeyNext::stay;
    while (next == KeyNext::stay) {
      const Key k = con.wait_key();
      // Blanked before the handler runs, so what the handler writes there stays until the next
      // key.
      blank_rows(con, k_lower_row, k_lower_rows);
      const auto* row = find_key_row<ProgramState>(k_no_objects_keys, k);
      next = row != nullptr ? row->handler(ps, k) : blank_title(ps);
    }
    if (next == KeyNext::leave)
      return;
  }
}

// The search form may leave the browser on a type without objects.
void search(ProgramState& ps) {
  open_search_form(ps);
  if (ps.object_count(ps.current_type) > 0)
    return;
  ps.console.set_colours(colour::light_grey, colour::black);
  blank_rows(ps.console, k_object_row, k_object_rows);
  // This returns only once a type with objects is current, so show_object has an object to read.
  no_objects_state(ps);
  show_object(ps);
}

// ---- the browser ----

KeyNext next_object(ProgramState& ps, const Key&) {
  // Objects count from 0, so with 5 of them object 4 is the last and the next one is 0.
  const int count = ps.object_count(ps.current_type);
  ps.current_object = ps.current_object + 1 > count - 1 ? 0 : ps.current_object + 1;
  blank_rows(ps.console, k_message_row, 1);
  show_object(ps);
  return KeyNext::redraw;
}

KeyNext previous_object(ProgramState& ps, const Key&) {
  const int count = ps.object_count(ps.current_type);
  ps.current_object = ps.current_object - 1 < 0 ? count - 1 : ps.current_object - 1;
  blank_rows(ps.console, k_message_row, 1);
  // show_object writes the values in plain colours, so the redraw is needed to bring the highlight
  // back.
  show_object(ps);
  return KeyNext::redraw;
}

// An extended key that no row takes, and F1 and F3 after their work: the first one
// shows the field selection.
KeyNext select_fields(ProgramState& ps) {
  // Only the flag is set here; browser_loop draws the highlight when it sees the redraw.
  ps.field_select_on = true;
  return KeyNext::redraw;
}

// The first arrow key turns the selection on without moving it. Right is the fallback of the
// choice below, so a row for a further key would move right unless it is tested for here.
KeyNext move_selection(ProgramState& ps, const Key& k) {
  if (!ps.field_select_on)
    return select_fields(ps);
  const int n = field_count(ps.current_type);
  const int f = ps.current_field;
  const int moved = k.is_ext(scan::up)     ? field_up(f, n)
                    : k.is_ext(scan::down) ? field_down(f, n)
                    : k.is_ext(scan::left) ? field_left(f, n)
                                           : field_right(f, n);
  // Both highlight calls work on ps.current_field, so the old field must be restored before the
  // number changes. The new highlight is drawn here, which is why stay is enough.
  unhighlight_field(ps);
  ps.current_field = moved;
  highlight_field(ps);
  return KeyNext::stay;
}

// With the selection off, Enter changes nothing. A search asked for inside the editor starts only
// after edit_field has returned.
KeyNext edit_selected_field(ProgramState& ps, const Key&) {
  if (ps.field_select_on && edit_field(ps) == EditOutcome::start_search)
    search(ps);
  return KeyNext::redraw;
}

KeyNext show_type(ProgramState& ps, const Key& k) {
  const ObjectType t = *alt_type(k);
  // The old object goes first, since the state without objects writes only its message and would
  // leave the old fields standing.
  blank_rows(ps.console, k_object_row, k_object_rows);
  switch_type(ps, t);
  if (ps.object_count(t) == 0)
    no_objects_state(ps);
  // After no_objects_state the current type may differ from t, so show_object takes both type and
  // number from ps.
  show_object(ps);
  return KeyNext::redraw;
}

// F6: the plan of the map; Enter there comes back on the object under its centre.
KeyNext open_plan_view(ProgramState& ps, const Key&) {
  const PlanViewEnd end = run_plan_view(ps.console, ps.doc, ps.current_type, ps.current_object);
  // The chosen number counts within the current type, which stays as it is. When the same object
  // is chosen its fields are not drawn again.
  if (end.chosen && end.object != ps.current_object) {
    ps.current_object = end.object;
    show_object(ps);
  }
  return KeyNext::redraw;
}

KeyNext browser_legend(ProgramState& ps, const Key&);

// The four arrow rows share this one text, as the key lines hold a line per description.
constexpr std::string_view k_arrows_text = "the first shows the field selection, then they move it";

// The browser's keys, in the order of its F2 legend. A new key is a new row: its key, its
// legend text ("" to leave the legend as it is; LegendJoin::same_group to follow the text
// before it after one blank, as in "F1 F2 F3"), its description, and a handler returning
// what the loop does next: stay (wait for the next key), redraw (the highlight again,
// then wait); KeyOrigin::added puts it on F1's "More keys" page. Leaving the map and
// quitting throw; the browser itself never returns.
constexpr KeyRow<ProgramState> k_browser_keys[] = {
    {KeyMatch::ordinary('+'), "+", "next object", next_object},
    {KeyMatch::ordinary('-'), "-", "previous object", previous_object, LegendJoin::same_group},
    {KeyMatch::extended(scan::pgup), "pgup", "next object", next_object},
    {KeyMatch::extended(scan::pgdn), "pgdn", "previous object", previous_object,
     LegendJoin::same_group},
    {KeyMatch::letter('j'), "J", "jump to an object by number",
     [](ProgramState& ps, const Key&) {
       jump_prompt(ps);
       return KeyNext::redraw;
     }},
    {KeyMatch::letter('g'), "G",
     "go where the selected field leads, or to the object's parent (a wall's or sprite's "
     "sector, a sector's first wall); on a lotag or hitag, the objects that share its value",
     follow_link_key, LegendJoin::same_group, KeyOrigin::added},
    {KeyMatch::ordinary(key::backspace), "", "go back along the trail of G jumps", go_back_key,
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::extended(scan::left), k_left_text, k_arrows_text, move_selection},
    {KeyMatch::extended(scan::right), k_right_text, k_arrows_text, move_selection,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::up), k_up_text, k_arrows_text, move_selection,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::down), k_down_text, k_arrows_text, move_selection,
     LegendJoin::same_group},
    {KeyMatch::ordinary(key::enter), "ENTER", "edit the selected field", edit_selected_field},
    {KeyMatch::none(), "E", "named in the legend; does nothing", nullptr},
    {KeyMatch::ordinary(key::esc), "ESC", k_leave_text,
     [](ProgramState& ps, const Key&) -> KeyNext { leave_map(ps); }},
    {KeyMatch::letter('q'), "Q", k_quit_text,
     [](ProgramState& ps, const Key&) -> KeyNext { quit_program(ps); }},
    {KeyMatch::extended(scan::alt_1), "ALT1", k_types_text, show_type},
    {KeyMatch::extended(scan::alt_2), "ALT2", k_types_text, show_type, LegendJoin::same_group},
    {KeyMatch::extended(scan::alt_3), "ALT3", k_types_text, show_type, LegendJoin::same_group},
    {KeyMatch::extended(scan::f1), "F1", k_help_text,
     [](ProgramState& ps, const Key&) {
       show_help(ps);
       return select_fields(ps);
     }},
    {KeyMatch::extended(scan::f2), "F2", k_legend_text, browser_legend, LegendJoin::same_group},
    {KeyMatch::extended(scan::f3), "F3", k_save_text,
     [](ProgramState& ps, const Key&) {
       save_map_as(ps);
       return select_fields(ps);
     },
     LegendJoin::same_group},
    {KeyMatch::extended(scan::f4), "",
     "the problems of the open map, as --check finds them; in the list M mends the chosen "
     "problem, A all that can be mended",
     [](ProgramState& ps, const Key&) {
       // Enter in the list may have changed the type, object and field and turned the selection
       // on; the redraw then highlights that field.
       show_check_list(ps);
       return KeyNext::redraw;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::extended(scan::f5), "F5", "search, or search and replace",
     [](ProgramState& ps, const Key&) {
       search(ps);
       return KeyNext::redraw;
     },
     LegendJoin::same_group},
    {KeyMatch::extended(scan::f6), "", "the plan view: the map from above", open_plan_view,
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::letter('u'), "", "undo the latest change (one edit, or a whole search run)",
     [](ProgramState& ps, const Key&) {
       undo_key(ps);
       return KeyNext::redraw;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::ordinary(key::ctrl_r), "", "redo the change undone last",
     [](ProgramState& ps, const Key&) {
       redo_key(ps);
       return KeyNext::redraw;
     },
     LegendJoin::new_group, KeyOrigin::added},
};

KeyNext browser_legend(ProgramState& ps, const Key&) {
  show_legend(ps.console, key_legend<ProgramState>(k_browser_keys));
  return KeyNext::stay;
}

// The row for E has a null handler, so the call below relies on KeyMatch::none() never matching a
// key.
KeyNext browser_key(ProgramState& ps, const Key& k) {
  if (const auto* row = find_key_row<ProgramState>(k_browser_keys, k))
    return row->handler(ps, k);
  // Any other ordinary key draws the highlight again; any other extended key first
  // shows the field selection.
  return k.extended ? select_fields(ps) : KeyNext::redraw;
}

}  // namespace

std::vector<KeyLine> browser_key_lines() {
  return key_lines<ProgramState>(k_browser_keys);
}

std::vector<KeyLine> no_objects_key_lines() {
  return key_lines<ProgramState>(k_no_objects_keys);
}

// Fields count from 1 to n; the step right from n wraps to 1.
int field_right(int f, int n) {
  return f + 1 > n ? 1 : f + 1;
}

int field_left(int f, int n) {
  return f - 1 < 1 ? n : f - 1;
}

// The fields stand in three columns, so one row down is f + 3. Past the end it goes to the top of
// the same column: with n = 23, field 22 gives 25, which is too far, and 21 % 3 + 1 = 1.
int field_down(int f, int n) {
  const int d = f + 3;
  return d > n ? (f - 1) % 3 + 1 : d;
}

// Above the top row it goes to the lowest field of the same column. With n = 23 there are 25 / 3 =
// 8 rows: field 1 gives -2 + 24 = 22, while field 3 gives 0 + 24 = 24, past the end, and so steps
// back to 21.
int field_up(int f, int n) {
  int u = f - 3;
  if (u < 1) {
    u += 3 * ((n + 2) / 3);
    if (u > n)
      u -= 3;
  }
  return u;
}

// The search range is reset to the whole of the new type, as the old numbers belong to another
// one. A type without objects gets a last number of -1, below the first.
void switch_type(ProgramState& ps, ObjectType type) {
  set_current_type(ps, type);
  ps.search.object_range_first = 0;
  ps.search.object_range_last = ps.object_count(type) - 1;
}

void browser_loop(ProgramState& ps) {
  if (ps.object_count(ps.current_type) == 0)
    no_objects_state(ps);
  show_object(ps);
  for (;;) {
    // Drawn once for each redraw; a handler that returns stay has to leave the highlight right by
    // itself.
    if (ps.field_select_on)
      highlight_field(ps);
    KeyNext next = KeyNext::stay;
    while (next == KeyNext::stay) {
      // Inside the inner loop, because move_selection returns stay with another field selected and
      // the note must follow it.
      show_field_note(ps);
      const Key k = ps.console.wait_key();
      blank_rows(ps.console, k_lower_row, k_lower_rows);
      // Everything but stay leads to a redraw here, leave included; the ways out of this loop are
      // exceptions.
      next = browser_key(ps, k);
    }
  }
}

}  // namespace quarrix
