/*
 * Edits a 16-position bit pattern one key at a time, redrawing it with a caret and bit number
 * beneath after each key it handles. Bits count from the right while the string runs from the
 * left, so a bit's index is 15 minus its number. The pattern in the shared variables is itself the
 * working copy, so leaving with Esc or Q does not undo changes already made.
 */
#include <string>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_rows.h"
#include "line_editors/line_editor_keys.h"
#include "line_editors/line_editors.h"

namespace quarrix {

namespace {

constexpr int k_positions = 16;

void draw_pattern(TextConsole& con, const EditorVariables& e) {
  const int cursor_col = e.column + 15 - e.bit_cursor;
  con.write_at(e.row, e.column, e.bit_pattern, e.field_foreground, e.field_background);
  con.write_at(e.row, cursor_col,
               std::string(1, e.bit_pattern[static_cast<std::size_t>(15 - e.bit_cursor)]),
               colour::light_green, colour::red);
  con.set_colours(e.field_foreground, e.field_background);
  // Seventeen columns cover the longest reach of the caret text: at bit 0 it starts under the last
  // position and its digit stands one column further right.
  con.blank(e.row + 1, e.column, 17);
  std::string caret = "^";
  caret += std::to_string(e.bit_cursor);
  con.write_at(e.row + 1, cursor_col, caret);
}

std::string bit_pattern_legend() {
  return std::string("0 1 .  ") + k_arrow_left + ' ' + k_arrow_right +
         "  TAB  SPACE  DEL  BCKSPC  ENTER  ESC  Q  F2";
}

// Three states run 0, 1, don't-care and back to 0; with two, whatever is not '1' becomes '1'.
char next_state(char c, bool three_state) {
  if (!three_state)
    return c == '1' ? '0' : '1';
  if (c == k_dont_care)
    return '0';
  return c == '0' ? '1' : k_dont_care;
}

}  // namespace

void edit_bit_pattern(TextConsole& con, EditorVariables& e) {
  const bool three_state = e.three_state == 1;
  // A pattern of another length is replaced by zeros, which keeps the index 15 - bit_cursor inside
  // the string.
  if (e.bit_pattern.size() != k_positions)
    e.bit_pattern.assign(k_positions, '0');
  e.bit_cursor = 0;
  draw_pattern(con, e);
  for (;;) {
    const Key k = con.wait_key();
    clear_legend_row(con);
    // Clearing the legend changed the console's colours, and the writes on Enter and the blanking
    // on Esc rely on the field's.
    con.set_colours(e.field_foreground, e.field_background);
    if (k.is_letter('q')) {
      e.exit_code = EditorExit::quit;
      return;
    }

    char& under_cursor = e.bit_pattern[static_cast<std::size_t>(15 - e.bit_cursor)];
    if (k.is('0') || k.is('1')) {
      under_cursor = static_cast<char>(k.code);
    } else if (k.is('.')) {
      if (!three_state)
        continue;
      under_cursor = k_dont_care;
    } else if (k.is(key::space)) {
      under_cursor = next_state(under_cursor, three_state);
    } else if (k.is_ext(scan::del)) {
      e.bit_pattern.assign(k_positions, three_state ? k_dont_care : '0');
    } else if (k.is_ext(scan::left) || k.is(key::backspace)) {
      // The cursor wraps round: left from bit 15 goes to bit 0.
      e.bit_cursor = e.bit_cursor == 15 ? 0 : e.bit_cursor + 1;
    } else if (k.is_ext(scan::right)) {
      e.bit_cursor = e.bit_cursor == 0 ? 15 : e.bit_cursor - 1;
    } else if (k.is(key::enter) || k.is(key::tab)) {
      // Tab, listed in the legend, ends the entry as Enter does: the caller gets the
      // pattern and the bit cursor back.
      con.write_at(e.row, e.column, e.bit_pattern);
      con.blank(e.row + 1, e.column, 17);
      e.exit_code = EditorExit::enter;
      return;
    } else if (k.is(key::esc)) {
      con.blank(e.row, e.column, k_positions);
      con.blank(e.row + 1, e.column, 17);
      e.bit_cursor = -1;
      e.exit_code = EditorExit::esc;
      return;
    } else if (k.is_ext(scan::f2)) {
      show_legend(con, bit_pattern_legend());
    } else {
      continue;
    }
    draw_pattern(con, e);
  }
}

}  // namespace quarrix
