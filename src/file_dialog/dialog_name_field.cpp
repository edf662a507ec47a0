#include <algorithm>
#include <string>
#include <vector>

#include "console/host_text.h"
#include "console/key_codes.h"
#include "console/text_trim.h"
#include "file_dialog/dialog_draw.h"
#include "file_dialog/dialog_name_field.h"
#include "file_dialog/dialog_scan.h"
#include "file_dialog/wildcard.h"

namespace quarrix {

namespace {

constexpr int k_field_width = 24;

// Edits `name_text` until a key ends the editing; returns that key. The cursor counts
// characters as the locale decodes them, so a name is never cut inside one.
Key edit_name(FileDialog& d) {
  for (;;) {
    draw_name_editing(d);
    const Key k = d.console.wait_key();
    std::vector<std::string> chars = host_characters(d.name_text);
    const int length = static_cast<int>(chars.size());
    const auto at = chars.begin() + std::min(d.cursor_pos - 1, length);
    const auto store = [&d, &chars] {
      d.name_text.clear();
      for (const auto& c : chars)
        d.name_text += c;
    };
    if (!k.extended) {
      // Every character a name may hold, those without a code page 437 byte too; the
      // control keys end the editing.
      if (k.code >= key::space || k.character != 0) {
        const std::string bytes = host_bytes_of_key(k);
        if (!bytes.empty()) {
          chars.insert(at, bytes);
          store();
          ++d.cursor_pos;
        }
      } else if (k.code == key::backspace) {
        if (d.cursor_pos < 2)
          return k;
        // Past the end of the text there is nothing before the cursor to remove.
        if (d.cursor_pos - 1 <= length) {
          chars.erase(chars.begin() + (d.cursor_pos - 2));
          store();
        }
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
        // On the last character and past the end Del deletes nothing, and the editing
        // goes on.
        if (d.cursor_pos < length) {
          chars.erase(at);
          store();
        }
        break;
      case scan::ins:
        if (d.cursor_pos >= length)
          return k;
        chars.insert(at, "_");
        store();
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
      d.cursor_pos = static_cast<int>(host_characters(d.name_text).size()) + 1;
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
