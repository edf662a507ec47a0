/*
 * Edits a number held as a float, not as text: digits and deletions are arithmetic on the value,
 * and the field is drawn afresh from it. Enter, Space and Esc leave the loop for a last drawing
 * without the cursor mark, while Q returns at once and skips it.
 */
#include <cmath>
#include <string>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_rows.h"
#include "evaluator/number_text.h"
#include "line_editors/line_editor_keys.h"
#include "line_editors/line_editors.h"

namespace quarrix {

namespace {

// The number text, then "_" when editing, padded with blanks to width + 2 columns.
void draw_number(TextConsole& con, const EditorVariables& e, bool with_cursor) {
  std::string text = number_text(e.value, 7);
  if (with_cursor)
    text += '_';
  // The padding wipes what a longer number left on the screen.
  const std::size_t columns = static_cast<std::size_t>(e.width + 2);
  if (text.size() < columns)
    text.resize(columns, ' ');
  con.write_at(e.row, e.column, text);
}

std::string number_legend() {
  return std::string("0 1 2 3 4 5 6 7 8 9  -  ") + k_arrow_left +
         "  SPACE  DEL  BCKSPC  ENTER  ESC  Q  F2";
}

}  // namespace

void edit_number(TextConsole& con, EditorVariables& e) {
  draw_number(con, e, true);
  for (;;) {
    const Key k = con.wait_key();
    clear_legend_row(con);
    con.set_colours(colour::light_green, colour::cyan);
    if (k.is_letter('q')) {
      e.exit_code = EditorExit::quit;
      return;
    }

    if (!k.extended && k.code >= '0' && k.code <= '9') {
      const float digit = static_cast<float>(k.code - '0');
      // Refuses a digit once the value fills the width: with width 3 the bound is 100, so 99 takes
      // another digit and 100 does not.
      if (std::fabs(e.value) >= std::pow(10.0f, static_cast<float>(e.width - 1)))
        continue;
      // Digits extend the value away from zero: -12 followed by 5 gives -120 - 5 = -125.
      e.value = e.value < 0 ? e.value * 10 - digit : e.value * 10 + digit;
    } else if (k.is('-')) {
      // Zero stays zero: no sign is kept for the digits that follow.
      e.value = e.value == 0 ? 0.0f : -e.value;
    } else if (k.is(key::backspace) || k.is_ext(scan::left)) {
      // Drops the last digit, -125 becoming -12; -5 becomes plain 0, since the test below keeps
      // out a negative zero.
      const float dropped = std::trunc(std::fabs(e.value) / 10);
      e.value = e.value < 0 && dropped != 0 ? -dropped : dropped;
    } else if (k.is_ext(scan::del)) {
      e.value = 0;
    } else if (k.is(key::enter) || k.is(key::space)) {
      e.exit_code = k.is(key::enter) ? EditorExit::enter : EditorExit::space;
      break;
    } else if (k.is(key::esc)) {
      con.blank(e.row, e.column, e.width + 2);
      e.value = 0;
      // The width stays 0 after Esc, so a caller must set it again before the next edit.
      e.width = 0;
      e.exit_code = EditorExit::esc;
      break;
    } else if (k.is_ext(scan::f2)) {
      show_legend(con, number_legend());
      con.set_colours(colour::light_green, colour::cyan);
    } else {
      continue;
    }
    draw_number(con, e, true);
  }
  con.set_colours(colour::white, colour::cyan);
  draw_number(con, e, false);
}

}  // namespace quarrix
