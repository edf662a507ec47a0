/*
 * Runs one dialog from saving the caller's screen to restoring it. The lists are scanned before
 * they are drawn, and both a normal end and a DialogAbort reach the restore.
 */
#include "file_dialog/file_dialog.h"

#include "file_dialog/dialog_draw.h"
#include "file_dialog/dialog_errors.h"
#include "file_dialog/dialog_keys.h"
#include "file_dialog/dialog_scan.h"

namespace quarrix {

void run_file_dialog(TextConsole& console,
                     DialogFileSystem& fs,
                     std::string& mask,
                     int& status,
                     std::string& chosen) {
  const CallerScreen saved = save_caller_screen(console);
  FileDialog d(console, fs, mask);
  try {
    draw_box(console);
    scan_at_entry(d);
    draw_files(d);
    draw_dirs(d);
    draw_current_dir(d);
    if (run_focus_cycle(d) == DialogEnd::ok)
      chosen = chosen_path(d.current_dir, d.name_text);
    else
      chosen.clear();
  } catch (const DialogAbort& abort) {
    // status is written only here: permission_denied, 70, gives 170, while OK and Cancel leave it
    // as it was.
    status = 100 + abort.code;
    chosen = d.name_text;
  }
  restore_caller_screen(console, saved);
}

void run_file_dialog(TextConsole& console, std::string& mask, int& status, std::string& chosen) {
  HostFileSystem fs;
  run_file_dialog(console, fs, mask, status, chosen);
}

}  // namespace quarrix
