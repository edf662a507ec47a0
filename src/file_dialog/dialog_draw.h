#pragma once

#include <string>
#include <vector>

#include "console/screen_grid.h"
#include "console/text_console.h"
#include "file_dialog/dialog_state.h"

namespace quarrix {

// What lies under the box and what the caller had in force, put back at the end.
struct CallerScreen {
  std::vector<Cell> cells;
  int foreground = 7;
  int background = 0;
  int row = 1;
  int col = 1;
};
CallerScreen save_caller_screen(const TextConsole& console);
void restore_caller_screen(TextConsole& console, const CallerScreen& saved);

// A host name as it is shown: its code page 437 form, cut to `width` with a marker in
// the last column when it is longer.
std::string fit_name(const std::string& name, int width);
// The Current Dir text: the directory itself, or its last columns behind a marker.
std::string fit_dir(const std::string& dir, int width);

void draw_box(TextConsole& console);

void draw_name_plain(FileDialog& d, const std::string& text);
void draw_name_focused(FileDialog& d);
// The field while it is edited, with the cursor glyph at `cursor_pos`.
void draw_name_editing(FileDialog& d);
void draw_current_dir(FileDialog& d);
void draw_not_ready(FileDialog& d);

void draw_files(FileDialog& d);
void draw_dirs(FileDialog& d);
// Highlighting a file also puts it into the Open File field.
void highlight_file(FileDialog& d);
void unhighlight_file(FileDialog& d);
void highlight_dir(FileDialog& d);
void unhighlight_dir(FileDialog& d);

void draw_ok(FileDialog& d, bool focused);
void draw_cancel(FileDialog& d, bool focused);

}  // namespace quarrix
