#include "shell/browser_loop.h"

#include <optional>

#include "editing/value_editor.h"
#include "search/search_form.h"
#include "shell/browser.h"
#include "shell/check_list.h"
#include "shell/run_program.h"

namespace quarrix {

namespace {

std::string browser_legend() {
  return "+ -  pgup pgdn  J  " + arrows_all() + "  ENTER  E  ESC  Q  ALT1 ALT2 ALT3  F1 F2 F3 F5";
}

std::optional<ObjectType> alt_type(const Key& k) {
  if (k.is_ext(scan::alt_1))
    return ObjectType::sector;
  if (k.is_ext(scan::alt_2))
    return ObjectType::wall;
  if (k.is_ext(scan::alt_3))
    return ObjectType::sprite;
  return std::nullopt;
}

// Shown while the current type has no objects. Returns when a type with objects has
// become current.
void no_objects_state(ProgramState& ps) {
  auto& con = ps.console;
  for (;;) {
    con.write_at(22, 1,
                 std::string(" * There are no ") + std::string(type_name_lower(ps.current_type)) +
                     "s in this MAP.",
                 colour::yellow, colour::black);
    bool redraw = false;
    while (!redraw) {
      const Key k = con.wait_key();
      blank_rows(ps.console, 20, 5);
      if (k.is_letter('q'))
        quit_program(ps);
      if (k.is(key::esc))
        leave_map(ps);
      blank_rows(ps.console, 9, 1);
      if (!k.extended)
        continue;
      if (const auto t = alt_type(k)) {
        switch_type(ps, *t);
        if (ps.object_count(*t) > 0)
          return;
        redraw = true;
      } else if (k.is_ext(scan::f1)) {
        show_help(ps);
      } else if (k.is_ext(scan::f2)) {
        show_legend(ps.console, "ESC  Q  ALT1 ALT2 ALT3  F1 F2 F3");
      } else if (k.is_ext(scan::f3)) {
        save_map_as(ps);
      }
    }
  }
}

// The search form may leave the browser on a type without objects.
void search(ProgramState& ps) {
  open_search_form(ps);
  if (ps.object_count(ps.current_type) > 0)
    return;
  ps.console.set_colours(colour::light_grey, colour::black);
  blank_rows(ps.console, 9, 16);
  no_objects_state(ps);
  show_object(ps);
}

}  // namespace

int field_right(int f, int n) {
  return f + 1 > n ? 1 : f + 1;
}

int field_left(int f, int n) {
  return f - 1 < 1 ? n : f - 1;
}

int field_down(int f, int n) {
  const int d = f + 3;
  return d > n ? (f - 1) % 3 + 1 : d;
}

int field_up(int f, int n) {
  int u = f - 3;
  if (u < 1) {
    u += 3 * ((n + 2) / 3);
    if (u > n)
      u -= 3;
  }
  return u;
}

void switch_type(ProgramState& ps, ObjectType type) {
  ps.current_type = type;
  if (field_count(type) < ps.current_field)
    ps.current_field = 1;
  clamp_current_object(ps);
  ps.search.object_range_first = 0;
  ps.search.object_range_last = ps.object_count(type) - 1;
}

void browser_loop(ProgramState& ps) {
  auto& con = ps.console;
  if (ps.object_count(ps.current_type) == 0)
    no_objects_state(ps);
  show_object(ps);
  for (;;) {
    if (ps.field_select_on)
      highlight_field(ps);
    bool wait_again = true;
    while (wait_again) {
      wait_again = false;
      const Key k = con.wait_key();
      blank_rows(ps.console, 20, 5);
      const int count = ps.object_count(ps.current_type);
      if (k.is_letter('q'))
        quit_program(ps);
      if (k.is_letter('j')) {
        jump_prompt(ps);
        break;
      }
      if (k.is('+') || k.is_ext(scan::pgup)) {
        ps.current_object = ps.current_object + 1 > count - 1 ? 0 : ps.current_object + 1;
        blank_rows(ps.console, 22, 1);
        show_object(ps);
        break;
      }
      if (k.is('-') || k.is_ext(scan::pgdn)) {
        ps.current_object = ps.current_object - 1 < 0 ? count - 1 : ps.current_object - 1;
        blank_rows(ps.console, 22, 1);
        show_object(ps);
        break;
      }
      if (k.is(key::esc))
        leave_map(ps);
      if (k.is(key::enter)) {
        if (ps.field_select_on && edit_field(ps) == EditOutcome::start_search)
          search(ps);
        break;
      }
      if (!k.extended)
        break;
      if (k.is_ext(scan::f1))
        show_help(ps);
      if (k.is_ext(scan::f2)) {
        show_legend(ps.console, browser_legend());
        wait_again = true;
        continue;
      }
      if (k.is_ext(scan::f3))
        save_map_as(ps);
      if (k.is_ext(scan::f4)) {
        show_check_list(ps);
        break;
      }
      if (k.is_ext(scan::f5)) {
        search(ps);
        break;
      }
      if (const auto t = alt_type(k)) {
        blank_rows(ps.console, 9, 16);
        switch_type(ps, *t);
        if (ps.object_count(*t) == 0)
          no_objects_state(ps);
        show_object(ps);
        break;
      }
      if (!ps.field_select_on) {
        ps.field_select_on = true;
        break;
      }
      const int n = field_count(ps.current_type);
      int moved = 0;
      if (k.is_ext(scan::up))
        moved = field_up(ps.current_field, n);
      else if (k.is_ext(scan::down))
        moved = field_down(ps.current_field, n);
      else if (k.is_ext(scan::left))
        moved = field_left(ps.current_field, n);
      else if (k.is_ext(scan::right))
        moved = field_right(ps.current_field, n);
      if (moved != 0) {
        unhighlight_field(ps);
        ps.current_field = moved;
        highlight_field(ps);
        wait_again = true;
      }
    }
  }
}

}  // namespace quarrix
