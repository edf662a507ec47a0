/*
 * Runs the dialog between saving and restoring the caller's screen: it draws the box, scans the
 * directory, shows both lists and hands over to the focus cycle, whose end decides the result.
 */
#include "file_dialog/file_dialog.h"

#include "file_dialog/dialog_draw.h"
#include "file_dialog/dialog_errors.h"
#include "file_dialog/dialog_keys.h"
#include "file_dialog/dialog_scan.h"

namespace quarrix {

FileDialogResult run_file_dialog(TextConsole& console, DialogFileSystem& fs, std::string& mask) {
  const CallerScreen saved = save_caller_screen(console);
  FileDialog d(console, fs, mask);
  FileDialogResult result;
  try {
    draw_box(console);
    scan_at_entry(d);
    draw_files(d);
    draw_dirs(d);
    draw_current_dir(d);
    // Any other end keeps the default result: cancelled, with an empty path and code 0.
    if (run_focus_cycle(d) == DialogEnd::ok)
      result = {FileDialogEnd::chosen, chosen_path(d.current_dir, d.name_text), 0};
  } catch (const DialogAbort& abort) {
    result = {FileDialogEnd::failed, d.name_text, abort.code};
  }
  restore_caller_screen(console, saved);
  return result;
}

FileDialogResult run_file_dialog(TextConsole& console, std::string& mask) {
  HostFileSystem fs;
  return run_file_dialog(console, fs, mask);
}

}  // namespace quarrix
