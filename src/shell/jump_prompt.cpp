#include <cstdint>
#include <string>

#include "evaluator/number_text.h"
#include "shell/browser.h"

namespace quarrix {

namespace {

constexpr int k_row = 19;

void draw_prompt(ProgramState& ps, std::int64_t typed) {
  TextConsole& con = ps.console;
  con.blank(k_row, 1, k_screen_cols);
  con.set_colours(colour::white, colour::black);
  con.write_at(k_row, 4, "Jump to:  ");
  const std::string text = number_text(static_cast<double>(typed), 7);
  con.write_at(k_row, 11, text + ' ');
  con.write_at(k_row, 11 + static_cast<int>(text.size()), "_");
  con.set_colours(colour::light_grey, colour::black);
}

std::string jump_legend() {
  return std::string("0 1 2 3 4 5 6 7 8 9  ") + k_arrow_left +
         "  DEL  BCKSPC  ENTER  ESC  Q  F1 F2 F3";
}

}  // namespace

void jump_prompt(ProgramState& ps) {
  TextConsole& con = ps.console;
  const std::int64_t count = ps.object_count(ps.current_type);
  std::int64_t typed = 0;
  bool redraw = true;
  for (;;) {
    if (redraw)
      draw_prompt(ps, typed);
    redraw = true;
    const Key k = con.wait_key();
    con.blank(20, 1, 5 * k_screen_cols);

    if (k.is_letter('q'))
      quit_program(ps);
    if (k.is(key::enter)) {
      ps.current_object = static_cast<int>(typed);
      con.blank(k_row, 1, k_screen_cols);
      show_object(ps);
      return;
    }
    if (k.is(key::esc)) {
      con.blank(k_row, 1, k_screen_cols);
      return;
    }
    if (k.is(key::backspace) || k.is_ext(scan::del)) {
      typed = 0;
    } else if (!k.extended && k.code >= '0' && k.code <= '9') {
      typed = 10 * typed + (k.code - '0');
      if (typed >= count)
        typed = 0;
    } else if (k.is_ext(scan::left)) {
      typed /= 10;
    } else if (k.is_ext(scan::f1)) {
      show_help(ps);
    } else if (k.is_ext(scan::f2)) {
      show_legend(ps.console, jump_legend());
      redraw = false;
    } else if (k.is_ext(scan::f3)) {
      save_map_as(ps);
    } else if (!k.extended) {
      redraw = false;
    }
  }
}

}  // namespace quarrix
