/*
 * Moves the focus round the dialog's five elements and runs each one's key loop until a key leaves
 * it. The loop reports how it was left, and the cycle turns that into the next element or the end
 * of the dialog. The list loops leave the arithmetic to move_in_list and redraw only what its
 * answer calls for. All of them share the FileDialog state, where name_text decides whether the OK
 * button takes the focus.
 */
#include "file_dialog/dialog_keys.h"

#include "console/key_codes.h"
#include "file_dialog/dialog_draw.h"
#include "file_dialog/dialog_name_field.h"
#include "file_dialog/dialog_scan.h"

namespace quarrix {

namespace {

enum class Leave { next, ok, cancel, to_files };

bool is_move_key(const Key& k) {
  return k.is_ext(scan::up) || k.is_ext(scan::down) || k.is_ext(scan::pgup) || k.is_ext(scan::pgdn);
}

// With no files the element is passed over, so Left in the directory list leads straight back
// there.
Leave run_files_list(FileDialog& d) {
  if (d.file_names.empty())
    return Leave::next;
  highlight_file(d);
  for (;;) {
    const Key k = d.console.wait_key();
    if (is_move_key(k)) {
      const int old_row = d.file_row;
      const ListMove move = move_in_list(
          d.file_top, d.file_row, static_cast<int>(d.file_names.size()), k_file_rows, k.code);
      if (move == ListMove::row_moved) {
        const int new_row = d.file_row;
        // The draw calls take the row from the state, so the old one is put back while its
        // highlight is removed; going from 3 to 4, row 3 is cleared before row 4 is lit.
        d.file_row = old_row;
        unhighlight_file(d);
        d.file_row = new_row;
        highlight_file(d);
      } else if (move == ListMove::scrolled) {
        draw_files(d);
        highlight_file(d);
      }
    } else if (k.is_ext(scan::right) || k.is(key::tab)) {
      unhighlight_file(d);
      return Leave::next;
    } else if (k.is(key::enter)) {
      unhighlight_file(d);
      return Leave::ok;
    } else if (k.is(key::esc)) {
      return Leave::cancel;
    }
  }
}

// The place entries keep this list from being empty, so it needs no check for that.
Leave run_dirs_list(FileDialog& d) {
  highlight_dir(d);
  for (;;) {
    const Key k = d.console.wait_key();
    if (is_move_key(k)) {
      const int old_row = d.dir_row;
      const ListMove move = move_in_list(
          d.dir_top, d.dir_row, static_cast<int>(d.dir_entries.size()), k_dir_rows, k.code);
      if (move == ListMove::row_moved) {
        const int new_row = d.dir_row;
        d.dir_row = old_row;
        unhighlight_dir(d);
        d.dir_row = new_row;
        highlight_dir(d);
      } else if (move == ListMove::scrolled) {
        draw_dirs(d);
        highlight_dir(d);
      }
    } else if (k.is_ext(scan::left)) {
      unhighlight_dir(d);
      return Leave::to_files;
    } else if (k.is(key::tab)) {
      unhighlight_dir(d);
      return Leave::next;
    } else if (k.is(key::enter)) {
      // Enter stays in this list. Both lists have been rebuilt with the highlight at the top, so
      // everything that depends on them is drawn again.
      if (open_dir_entry(d) == DirChoice::not_ready)
        draw_not_ready(d);
      else
        draw_current_dir(d);
      draw_files(d);
      draw_dirs(d);
      draw_name_plain(d, d.mask);
      // An empty name makes Tab pass over the OK button until the field is filled again.
      d.name_text.clear();
      highlight_dir(d);
    } else if (k.is(key::esc)) {
      return Leave::cancel;
    }
  }
}

Leave run_ok_button(FileDialog& d) {
  if (d.name_text.empty())
    return Leave::next;
  draw_ok(d, true);
  for (;;) {
    const Key k = d.console.wait_key();
    if (k.is(key::tab)) {
      draw_ok(d, false);
      return Leave::next;
    }
    if (k.is(key::enter))
      return Leave::ok;
    if (k.is(key::esc))
      return Leave::cancel;
  }
}

Leave run_cancel_button(FileDialog& d) {
  draw_cancel(d, true);
  for (;;) {
    const Key k = d.console.wait_key();
    if (k.is(key::tab)) {
      draw_cancel(d, false);
      return Leave::next;
    }
    if (k.is(key::enter) || k.is(key::esc))
      return Leave::cancel;
  }
}

Leave run_element(FileDialog& d) {
  switch (d.focus) {
    case focus_element::open_file:
      switch (run_open_file_field(d)) {
        case FieldEnd::next:
          return Leave::next;
        case FieldEnd::ok:
          return Leave::ok;
        case FieldEnd::cancel:
          return Leave::cancel;
      }
      return Leave::cancel;
    case focus_element::files:
      return run_files_list(d);
    case focus_element::dirs:
      return run_dirs_list(d);
    case focus_element::ok:
      return run_ok_button(d);
    default:
      return run_cancel_button(d);
  }
}

}  // namespace

DialogEnd run_focus_cycle(FileDialog& d) {
  d.focus = focus_element::open_file;
  for (;;) {
    switch (run_element(d)) {
      case Leave::next:
        // Elements count from 1 to 5, so 4 % 5 + 1 gives 5, and 5 % 5 + 1 goes back to 1.
        d.focus = d.focus % 5 + 1;
        break;
      case Leave::to_files:
        d.focus = focus_element::files;
        break;
      case Leave::ok:
        return DialogEnd::ok;
      case Leave::cancel:
        return DialogEnd::cancel;
    }
  }
}

}  // namespace quarrix
