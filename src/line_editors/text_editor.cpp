/*
 * Edits one line of text through a window that scrolls with the cursor. The text is kept as a list
 * of characters, each with its own bytes, so that cursor steps and deletions work alike for
 * single-byte text and for host paths. Each key changes the list or the cursor, then the bytes are
 * copied back to the shared variables and the window is redrawn. Enter and Esc also trim outer
 * blanks; Q returns before that.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/host_text.h"

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_rows.h"
#include "line_editors/line_editor_keys.h"
#include "line_editors/line_editors.h"

namespace quarrix {

namespace {

// The text under edit, a character per entry: a byte of code page 437, or, for a path,
// a character of the host's encoding as the locale decodes it.
class EditedText {
 public:
  EditedText(const std::string& bytes, bool host) : host_(host) {
    if (host) {
      chars_ = host_characters(bytes);
    } else {
      for (char c : bytes)
        chars_.emplace_back(1, c);
    }
  }

  int length() const { return static_cast<int>(chars_.size()); }
  // The bytes a typed key adds; empty when the key is no character of the text.
  std::string bytes_of_key(const Key& k) const {
    if (host_)
      return host_bytes_of_key(k);
    if (k.extended || k.code < key::space)
      return {};
    // One byte per key, from the blank up to code 127; higher codes add nothing unless the text is
    // a host path.
    return k.code <= 127 ? std::string(1, static_cast<char>(k.code)) : std::string();
  }
  void insert(int index, std::string character) {
    chars_.insert(chars_.begin() + index, std::move(character));
  }
  void erase(int index) { chars_.erase(chars_.begin() + index); }
  // Leading and trailing blanks removed; returns how many went from the front.
  int trim() {
    int front = 0;
    while (!chars_.empty() && chars_.front() == " ") {
      chars_.erase(chars_.begin());
      ++front;
    }
    while (!chars_.empty() && chars_.back() == " ")
      chars_.pop_back();
    return front;
  }
  // A glyph per character.
  std::string shown() const {
    std::string out;
    for (const auto& c : chars_)
      out += host_ ? host_glyph(c) : c[0];
    return out;
  }
  std::string bytes() const {
    std::string out;
    for (const auto& c : chars_)
      out += c;
    return out;
  }

 private:
  bool host_;
  std::vector<std::string> chars_;
};

// Needs text_cursor within 1 .. length + 1, as substr throws when started past the end. May move
// first_visible to keep the cursor in sight.
void draw_text(TextConsole& con, EditorVariables& e, const std::string& text) {
  const std::size_t before = static_cast<std::size_t>(e.text_cursor - 1);
  // The mark hides the character at the cursor instead of pushing it aside: "ABC" with the cursor
  // at 2 shows "A_C", and at 4 "ABC_".
  std::string display = text.substr(0, before) + '_';
  if (before + 1 < text.size())
    display += text.substr(before + 1);
  // Scrolls right just far enough to put the cursor in the last column: with width 10 and
  // first_visible 1, cursor 11 moves first_visible to 2.
  if (e.text_cursor - e.first_visible - 1 > e.width - 2)
    e.first_visible = std::max(e.text_cursor - e.width + 1, 1);
  con.set_colours(colour::light_green, colour::cyan);
  con.blank(e.row, e.column, e.width);
  const std::size_t first = static_cast<std::size_t>(e.first_visible - 1);
  std::string window =
      first < display.size() ? display.substr(first, static_cast<std::size_t>(e.width)) : "";
  // When the window is full, the added blank falls one column past the field.
  con.write_at(e.row, e.column, window + ' ');
}

std::string text_legend(bool q_quits) {
  return std::string("(ascii 33 to 127)  home end  ") + k_arrow_left + ' ' + k_arrow_right +
         "  SPACE  INS  DEL  BCKSPC  ENTER  ESC  " + (q_quits ? "Q  " : "") + "F2";
}

}  // namespace

void edit_text(TextConsole& con, EditorVariables& e, const TextEditing& how) {
  EditedText text(e.edit_text, how.host_text);
  const auto length = [&text] { return text.length(); };
  // A cursor outside the text, 0 included, goes to the end.
  if (e.text_cursor <= 0 || e.text_cursor > length() + 1)
    e.text_cursor = length() + 1;
  e.first_visible = 1;
  draw_text(con, e, text.shown());
  std::optional<Key> first_key = how.first_key;
  for (;;) {
    // The exchange empties first_key, so the key handed in is acted on once and later rounds wait
    // for the console.
    const Key k = first_key ? *std::exchange(first_key, std::nullopt) : con.wait_key();
    clear_legend_row(con);
    con.set_colours(colour::light_green, colour::cyan);
    // Tested before typed characters, or Q would be inserted as a letter.
    if (k.is_letter('q') && !how.q_is_letter) {
      e.exit_code = EditorExit::quit;
      return;
    }

    const int at = e.text_cursor - 1;
    if (std::string typed = text.bytes_of_key(k); !typed.empty()) {
      text.insert(at, std::move(typed));
      ++e.text_cursor;
    } else if (k.is(key::backspace)) {
      if (e.text_cursor > 1) {
        text.erase(at - 1);
        --e.text_cursor;
        // Near the left edge the window jumps back to show more of the text before the cursor.
        // With width 10, first_visible 20 and the cursor now at 22, this gives 11, which draw_text
        // then raises to 13.
        if (e.text_cursor < e.first_visible + 3)
          e.first_visible = std::max(e.first_visible - e.width + 1, 1);
      }
    } else if (k.is_ext(scan::del)) {
      if (e.text_cursor <= length())
        text.erase(at);
    } else if (k.is_ext(scan::ins)) {
      // Opens a blank at the cursor without moving it, unlike a typed space.
      text.insert(at, " ");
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
    // Edited in place: whatever way the editor is left, the text holds what was typed.
    e.edit_text = text.bytes();
    draw_text(con, e, text.shown());
  }
  // The cursor moves back by the blanks cut from the front, so it keeps its character: in "  AB"
  // cursor 4 becomes 2, still on B. The clamp covers a cursor that stood among the removed blanks.
  const int front = text.trim();
  e.edit_text = text.bytes();
  e.text_cursor = std::clamp(e.text_cursor - front, 1, length() + 1);
}

}  // namespace quarrix
