#include <algorithm>
#include <string>
#include <utility>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_rows.h"
#include "line_editors/line_editor_keys.h"
#include "line_editors/line_editors.h"

namespace quarrix {

namespace {

void draw_text(TextConsole& con, EditorVariables& e) {
  const std::size_t before = static_cast<std::size_t>(e.text_cursor - 1);
  std::string display = e.edit_text.substr(0, before) + '_';
  if (before + 1 < e.edit_text.size())
    display += e.edit_text.substr(before + 1);
  if (e.text_cursor - e.first_visible - 1 > e.width - 2)
    e.first_visible = std::max(e.text_cursor - e.width + 1, 1);
  con.set_colours(colour::light_green, colour::cyan);
  con.blank(e.row, e.column, e.width);
  const std::size_t first = static_cast<std::size_t>(e.first_visible - 1);
  std::string window =
      first < display.size() ? display.substr(first, static_cast<std::size_t>(e.width)) : "";
  con.write_at(e.row, e.column, window + ' ');
}

std::string text_legend(bool q_quits) {
  return std::string("(ascii 33 to 127)  home end  ") + k_arrow_left + ' ' + k_arrow_right +
         "  SPACE  INS  DEL  BCKSPC  ENTER  ESC  " + (q_quits ? "Q  " : "") + "F2";
}

void trim_blanks(EditorVariables& e) {
  const std::size_t first = e.edit_text.find_first_not_of(' ');
  if (first == std::string::npos) {
    e.edit_text.clear();
    e.text_cursor = 1;
    return;
  }
  const std::size_t last = e.edit_text.find_last_not_of(' ');
  e.edit_text = e.edit_text.substr(first, last - first + 1);
  const int length = static_cast<int>(e.edit_text.size());
  e.text_cursor = std::clamp(e.text_cursor - static_cast<int>(first), 1, length + 1);
}

}  // namespace

void edit_text(TextConsole& con, EditorVariables& e, const TextEditing& how) {
  const auto length = [&e] { return static_cast<int>(e.edit_text.size()); };
  if (e.text_cursor <= 0 || e.text_cursor > length() + 1)
    e.text_cursor = length() + 1;
  e.first_visible = 1;
  draw_text(con, e);
  std::optional<Key> first_key = how.first_key;
  for (;;) {
    const Key k = first_key ? *std::exchange(first_key, std::nullopt) : con.wait_key();
    clear_legend_row(con);
    con.set_colours(colour::light_green, colour::cyan);
    if (k.is_letter('q') && !how.q_is_letter) {
      e.exit_code = EditorExit::quit;
      return;
    }

    const std::size_t at = static_cast<std::size_t>(e.text_cursor - 1);
    if (!k.extended && k.code >= 32 && k.code <= 127) {
      e.edit_text.insert(at, 1, static_cast<char>(k.code));
      ++e.text_cursor;
    } else if (k.is(key::backspace)) {
      if (e.text_cursor > 1) {
        e.edit_text.erase(at - 1, 1);
        --e.text_cursor;
        if (e.text_cursor < e.first_visible + 3)
          e.first_visible = std::max(e.first_visible - e.width + 1, 1);
      }
    } else if (k.is_ext(scan::del)) {
      if (e.text_cursor <= length())
        e.edit_text.erase(at, 1);
    } else if (k.is_ext(scan::ins)) {
      e.edit_text.insert(at, 1, ' ');
    } else if (k.is_ext(scan::left)) {
      if (e.text_cursor > 1) {
        --e.text_cursor;
        if (e.first_visible > e.text_cursor)
          e.first_visible = e.text_cursor;
      }
    } else if (k.is_ext(scan::right)) {
      if (e.text_cursor <= length())
        ++e.text_cursor;
    } else if (k.is_ext(scan::home)) {
      e.text_cursor = 1;
      e.first_visible = 1;
    } else if (k.is_ext(scan::end)) {
      e.text_cursor = length() + 1;
    } else if (k.is(key::enter)) {
      e.exit_code = EditorExit::enter;
      break;
    } else if (k.is(key::esc)) {
      con.blank(e.row, e.column, e.width);
      e.exit_code = EditorExit::esc;
      break;
    } else if (k.is_ext(scan::f2)) {
      show_legend(con, text_legend(!how.q_is_letter));
    }
    draw_text(con, e);
  }
  trim_blanks(e);
}

}  // namespace quarrix
