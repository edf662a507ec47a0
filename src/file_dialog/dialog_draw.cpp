/*
 * Paints the file dialog on the text console: a fixed frame, the name and directory fields, two
 * scrolling lists and two buttons. The caller's cells under the box have to be saved before
 * draw_box and are put back by restore_caller_screen. The other functions paint single parts over
 * the frame from the state in FileDialog, so draw_box comes before them. Host text is turned into
 * code page 437 before it is measured, because widths count one byte for each glyph.
 */
#include "file_dialog/dialog_draw.h"

#include "console/host_text.h"

namespace quarrix {

namespace {

// The box covers rows 3 to 23 and columns 19 to 60. The fields, lists, labels and buttons have
// positions of their own inside it, so moving the box means changing those as well.
constexpr int k_box_top = 3, k_box_left = 19, k_box_width = 42, k_box_height = 21;
constexpr int k_field_row = 4, k_dir_field_row = 5, k_field_col = 35, k_field_width = 24;
constexpr int k_list_width = 12;
// The 12-column lists sit in frames 16 columns wide inside, with two blanks on either side. From
// row 9 down, the left frame has room for 13 rows and the right one for 8.
constexpr int k_files_col = 24, k_dirs_col = 44, k_list_first_row = 9;
constexpr int k_box_fg = 11, k_bg = 3, k_label_fg = 14, k_text_fg = 15;
constexpr int k_focus_fg = 10, k_focus_bg = 4;
constexpr char k_cut_right = '\xAF';  // >> : the name goes on
constexpr char k_cut_left = '\xAE';   // << : the text began earlier
constexpr char k_edit_cursor = '\xB1';

// Bytes of code page 437. Each line must be k_box_width glyphs wide, since a longer one would
// overwrite cells that save_caller_screen does not keep. A hex escape also swallows any hex digits
// that follow it, so such text needs a separate literal.
const char* const k_box_lines[k_box_height] = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA                                        \xBA",
    "\xBA                                        \xBA",
    "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6",
    "\xBA                                        \xBA",
    "\xBA \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF  "
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF \xBA",
    "\xBA \xB3                \xB3  \xB3                \xB3 \xBA",
    "\xBA \xB3                \xB3  \xB3                \xB3 \xBA",
    "\xBA \xB3                \xB3  \xB3                \xB3 \xBA",
    "\xBA \xB3                \xB3  \xB3                \xB3 \xBA",
    "\xBA \xB3                \xB3  \xB3                \xB3 \xBA",
    "\xBA \xB3                \xB3  \xB3                \xB3 \xBA",
    "\xBA \xB3                \xB3  \xB3                \xB3 \xBA",
    "\xBA \xB3                \xB3  \xB3                \xB3 \xBA",
    "\xBA \xB3                \xB3  \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xD9 \xBA",
    "\xBA \xB3                \xB3                     \xBA",
    "\xBA \xB3                \xB3    \xC4\xC4\xC4\xC4\xB4    \xC3\xC4\xC4\xC4\xC4   \xBA",
    "\xBA \xB3                \xB3                     \xBA",
    "\xBA \xB3                \xB3    \xC4\xC4\xB4        \xC3\xC4\xC4   \xBA",
    "\xBA \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"
    "                     \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
};

// Also cuts a text that is longer than `width`.
std::string padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

int count_of(const std::vector<std::string>& list) {
  return static_cast<int>(list.size());
}

void draw_list(TextConsole& con, const std::vector<std::string>& list, int top, int rows, int col) {
  con.set_colours(k_text_fg, k_bg);
  for (int k = 1; k <= rows; ++k) {
    // Entries count from 1: with top 5, the third row shows entry 7, which is list[6]. Rows past
    // the end are written blank to wipe what stood there.
    const int index = top + k - 1;
    const std::string text = index <= count_of(list)
                                 ? fit_name(list[static_cast<std::size_t>(index - 1)], k_list_width)
                                 : std::string();
    con.write_at(k_list_first_row - 1 + k, col, padded(text, k_list_width));
  }
}

void mark_row(TextConsole& con, const std::string& entry, int row, int col, bool on) {
  // Not padded, so the coloured bar is only as long as the shown name.
  con.write_at(k_list_first_row - 1 + row, col, fit_name(entry, k_list_width),
               on ? k_focus_fg : k_text_fg, on ? k_focus_bg : k_bg);
}

}  // namespace

CallerScreen save_caller_screen(const TextConsole& console) {
  CallerScreen saved;
  saved.foreground = console.foreground();
  saved.background = console.background();
  saved.row = console.cursor_row();
  saved.col = console.cursor_col();
  // Row by row; restore_caller_screen relies on this order.
  for (int r = k_box_top; r < k_box_top + k_box_height; ++r)
    for (int c = k_box_left; c < k_box_left + k_box_width; ++c)
      saved.cells.push_back(console.grid().at(r, c));
  return saved;
}

void restore_caller_screen(TextConsole& console, const CallerScreen& saved) {
  std::size_t i = 0;
  for (int r = k_box_top; r < k_box_top + k_box_height; ++r) {
    for (int c = k_box_left; c < k_box_left + k_box_width; ++c, ++i) {
      const Cell cell = saved.cells[i];
      // Bit 7 of the attribute is blink, which write_at takes as 16 added to the foreground: 0x9E
      // becomes foreground 30 on background 1.
      const int blink = (cell.attr & 0x80) != 0 ? 16 : 0;
      console.write_at(r, c, std::string(1, static_cast<char>(cell.ch)), (cell.attr & 15) + blink,
                       (cell.attr >> 4) & 7);
    }
  }
  // Last, so that the writes above cannot disturb the colours and cursor put back here.
  console.set_colours(saved.foreground, saved.background);
  console.move(saved.row, saved.col);
}

std::string fit_name(const std::string& name, int width) {
  std::string shown = host_text_to_cp437(name);
  if (static_cast<int>(shown.size()) > width) {
    // One column goes to the mark: at width 12, a 15-glyph name keeps its first 11. The width must
    // be at least 1.
    shown.resize(static_cast<std::size_t>(width - 1));
    shown += k_cut_right;
  }
  return shown;
}

std::string fit_dir(const std::string& dir, int width) {
  std::string shown = host_text_to_cp437(dir);
  if (static_cast<int>(shown.size()) <= width)
    return shown;
  // Keeps the end of the path: at width 24, the mark and the last 23 glyphs.
  return k_cut_left + shown.substr(shown.size() - static_cast<std::size_t>(width - 1));
}

void draw_box(TextConsole& con) {
  con.set_colours(k_box_fg, k_bg);
  // These lines blank the inside of the box, so the labels must follow them.
  for (int k = 0; k < k_box_height; ++k)
    con.write_at(k_box_top + k, k_box_left, k_box_lines[k]);
  con.set_colours(k_label_fg, k_bg);
  con.write_at(4, 21, "Open File   :");
  con.write_at(5, 21, "Current Dir :");
  con.write_at(7, 27, "Files:");
  con.write_at(7, 44, "Dirs/Drives:");
  con.write_at(19, 48, " OK ");
  con.write_at(21, 46, " CANCEL ");
}

void draw_name_plain(FileDialog& d, const std::string& text) {
  d.console.write_at(k_field_row, k_field_col, padded(fit_name(text, k_field_width), k_field_width),
                     k_text_fg, k_bg);
}

void draw_name_focused(FileDialog& d) {
  d.console.set_colours(k_text_fg, k_bg);
  // Wipes the whole field in the plain colours, so that only the text itself carries the focus
  // colours.
  d.console.blank(k_field_row, k_field_col, k_field_width);
  d.console.write_at(k_field_row, k_field_col, fit_name(d.name_text, k_field_width), k_focus_fg,
                     k_focus_bg);
}

void draw_name_editing(FileDialog& d) {
  // A text longer than the field scrolls so that the cursor stays inside it. Each
  // character is one glyph, at the place the cursor counts.
  const std::string shown = host_text_to_cp437(d.name_text);
  // The cursor position counts from 1. At position 30 the start is 6, so glyphs 7 to 30 show and
  // the cursor lands on column 58, the last of the field.
  const int start = d.cursor_pos > k_field_width ? d.cursor_pos - k_field_width : 0;
  std::string view =
      start < static_cast<int>(shown.size())
          ? shown.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(k_field_width))
          : std::string();
  view = padded(view, k_field_width);
  if (start > 0)
    view.front() = k_cut_left;
  if (static_cast<int>(shown.size()) > start + k_field_width)
    view.back() = k_cut_right;
  d.console.write_at(k_field_row, k_field_col, view, k_text_fg, k_bg);
  // Written last, so the cursor covers a cut mark in the same column.
  d.console.write_at(k_field_row, k_field_col - 1 + d.cursor_pos - start,
                     std::string(1, k_edit_cursor));
}

void draw_current_dir(FileDialog& d) {
  d.console.write_at(k_dir_field_row, k_field_col,
                     padded(fit_dir(d.current_dir, k_field_width), k_field_width), k_text_fg, k_bg);
}

void draw_not_ready(FileDialog& d) {
  // The trailing blanks fill the field's 24 columns and wipe the directory shown before.
  d.console.write_at(k_dir_field_row, k_field_col,
                     std::string(1, d.place) + ": - NOT READY          ", k_text_fg, k_bg);
}

void draw_files(FileDialog& d) {
  draw_list(d.console, d.file_names, d.file_top, k_file_rows, k_files_col);
}

void draw_dirs(FileDialog& d) {
  draw_list(d.console, d.dir_entries, d.dir_top, k_dir_rows, k_dirs_col);
}

void highlight_file(FileDialog& d) {
  mark_row(d.console, d.highlighted_file(), d.file_row, k_files_col, true);
  // The highlight also changes the dialog's state: the name field's text follows the marked file,
  // with the prefix in front.
  d.name_text = d.file_prefix + d.highlighted_file();
  draw_name_plain(d, d.name_text);
}

// Finds the entry and its row from the current state, so it must run before the selection or the
// scroll position changes.
void unhighlight_file(FileDialog& d) {
  mark_row(d.console, d.highlighted_file(), d.file_row, k_files_col, false);
}

void highlight_dir(FileDialog& d) {
  // The index is not checked, so the list must have an entry at the highlighted place.
  mark_row(d.console, d.dir_entries[d.highlighted_dir_index()], d.dir_row, k_dirs_col, true);
}

void unhighlight_dir(FileDialog& d) {
  mark_row(d.console, d.dir_entries[d.highlighted_dir_index()], d.dir_row, k_dirs_col, false);
}

void draw_ok(FileDialog& d, bool focused) {
  // Same place and text as in draw_box, so only the colours change.
  d.console.write_at(19, 48, " OK ", focused ? k_focus_fg : k_label_fg,
                     focused ? k_focus_bg : k_bg);
}

void draw_cancel(FileDialog& d, bool focused) {
  d.console.write_at(21, 46, " CANCEL ", focused ? k_focus_fg : k_label_fg,
                     focused ? k_focus_bg : k_bg);
}

}  // namespace quarrix
