#include <algorithm>

#include "console/key_codes.h"
#include "console/text_trim.h"
#include "file_dialog/dialog_draw.h"
#include "file_dialog/dialog_name_field.h"
#include "file_dialog/dialog_scan.h"
#include "file_dialog/wildcard.h"

namespace quarrix {

namespace {

constexpr int k_field_width = 24;

// Edits `name_text` until a key ends the editing; returns that key.
Key edit_name(FileDialog& d) {
  for (;;) {
    draw_name_editing(d);
    const Key k = d.console.wait_key();
    const int length = static_cast<int>(d.name_text.size());
    const auto at = static_cast<std::size_t>(std::min(d.cursor_pos - 1, length));
    if (!k.extended) {
      if (k.code >= 33 && k.code <= 122) {
        d.name_text.insert(at, 1, static_cast<char>(k.code));
        ++d.cursor_pos;
      } else if (k.code == key::backspace) {
        if (d.cursor_pos < 2)
          return k;
        // Past the end of the text there is nothing before the cursor to remove.
        if (d.cursor_pos - 1 <= length)
          d.name_text.erase(static_cast<std::size_t>(d.cursor_pos - 2), 1);
        --d.cursor_pos;
      } else {
        return k;
      }
      continue;
    }
    switch (k.code) {
      case scan::left:
        d.cursor_pos = std::max(d.cursor_pos - 1, 1);
        break;
      case scan::right:
        // The field's width bounds the cursor, a longer text its end.
        if (d.cursor_pos < std::max(k_field_width, length + 1))
          ++d.cursor_pos;
        break;
      case scan::del:
        if (d.cursor_pos >= length)
          return k;
        d.name_text.erase(at, 1);
        break;
      case scan::ins:
        if (d.cursor_pos >= length)
          return k;
        d.name_text.insert(at, 1, '_');
        break;
      default:
        break;
    }
  }
}

enum class Accept { ok, stay, refreshed };

Accept accept_or_refresh(FileDialog& d) {
  d.path_missing = false;
  const std::vector<std::string> found = list_files(d, d.mask);
  if (!has_wildcards(d.mask)) {
    const std::string prefix = split_spec(d.mask).dir_part;
    for (const auto& name : found)
      if (prefix + name == d.mask)
        return Accept::ok;
  }
  if (d.path_missing)
    return Accept::stay;
  build_file_names(d);
  draw_files(d);
  draw_name_plain(d, d.name_text);
  return Accept::refreshed;
}

}  // namespace

FieldEnd run_open_file_field(FileDialog& d) {
  d.name_text = d.mask;
  bool editing = d.name_text.empty();
  if (editing)
    d.cursor_pos = 1;
  else
    draw_name_focused(d);
  for (;;) {
    if (editing) {
      const Key end = edit_name(d);
      if (end.is(key::esc))
        return FieldEnd::cancel;
      editing = false;
      d.name_text = trim_blanks(d.name_text);
      d.mask = d.name_text;
      draw_name_focused(d);
      build_file_names(d);
      draw_files(d);
      if (end.is(key::tab)) {
        draw_name_plain(d, d.name_text);
        return FieldEnd::next;
      }
      continue;
    }
    const Key k = d.console.wait_key();
    if (k.extended) {
      editing = true;
      d.cursor_pos = static_cast<int>(d.name_text.size()) + 1;
    } else if (k.code == key::backspace) {
      d.name_text.clear();
      editing = true;
      d.cursor_pos = 1;
    } else if (k.code == key::tab) {
      draw_name_plain(d, d.name_text);
      return FieldEnd::next;
    } else if (k.code == key::enter) {
      switch (accept_or_refresh(d)) {
        case Accept::ok:
          return FieldEnd::ok;
        case Accept::refreshed:
          return FieldEnd::next;
        case Accept::stay:
          break;
      }
    } else if (k.code == key::esc) {
      return FieldEnd::cancel;
    }
  }
}

}  // namespace quarrix
