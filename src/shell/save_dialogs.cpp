#include <string>

#include "editing/value_editor.h"
#include "line_editors/line_editors.h"
#include "platform/safe_write.h"
#include "shell/browser.h"

namespace quarrix {

namespace {

constexpr int k_top = 11, k_left = 12, k_width = 57, k_height = 5;
constexpr std::size_t k_inner_width = k_width - 2;

enum class SaveOutcome { saved, cancelled, failed };

void draw_box(ProgramState& ps, int foreground, int background) {
  ps.console.set_colours(foreground, background);
  draw_frame(ps.console, k_top, k_left, k_width, k_height);
}

// A line inside the box, on the row under the path: why a save failed, or a question.
void show_in_box(ProgramState& ps, const std::string& message) {
  std::string text = message.size() < k_inner_width ? " " + message : message;
  text.resize(k_inner_width, ' ');
  ps.console.write_at(k_top + 3, k_left + 1, text, colour::yellow, colour::cyan);
}

void clear_box_line(ProgramState& ps) {
  ps.console.set_colours(colour::light_cyan, colour::cyan);
  ps.console.blank(k_top + 3, k_left + 1, static_cast<int>(k_inner_width));
}

// Saving under the name of another file that exists asks first; N (or Esc) goes back to
// the name.
bool replace_confirmed(ProgramState& ps) {
  show_in_box(ps, "File exists - replace it? (Y/N)");
  Key k;
  do
    k = ps.console.wait_key();
  while (!k.is_letter('y') && !k.is_letter('n') && !k.is(key::esc));
  clear_box_line(ps);
  return k.is_letter('y');
}

SaveOutcome save_dialog(ProgramState& ps) {
  TextConsole& con = ps.console;
  save_screen_box(ps.console, ps.box_record, k_top, k_left, k_width, k_height);
  draw_box(ps, colour::light_cyan, colour::cyan);
  con.write_at(13, 15, "Save MAP file as :", colour::yellow, colour::cyan);

  EditorVariables& e = ps.editor;
  e.row = 13;
  e.column = 35;
  e.edit_text = ps.doc.map_path;
  e.text_cursor = 0;
  e.width = 31;
  TextEditing how;
  how.q_is_letter = true;
  how.host_text = true;

  // A failed save keeps the box open: the message stays until the next key, which goes
  // on editing the same name; leaving then still counts as a failed save.
  SaveOutcome outcome = SaveOutcome::cancelled;
  for (;;) {
    edit_text(ps.console, e, how);
    how.first_key.reset();
    const std::string target = e.edit_text;  // the editor has trimmed it
    if (e.exit_code != EditorExit::enter || target.empty())
      break;
    if (is_another_existing_file(target, ps.doc.map_path) && !replace_confirmed(ps))
      continue;
    const std::string message = ps.doc.save_as(target);
    if (message.empty()) {
      if (!ps.doc.copy_usable())
        end_after_failed_write(ps);  // the journal could not take the save
      ps.unsaved_changes = false;
      show_current_path(ps);
      con.end_line();
      outcome = SaveOutcome::saved;
      break;
    }
    show_in_box(ps, message);
    outcome = SaveOutcome::failed;
    how.first_key = con.wait_key();
    clear_box_line(ps);
  }
  restore_screen_box(ps.console, ps.box_record);
  return outcome;
}

}  // namespace

void save_map_as(ProgramState& ps) {
  save_dialog(ps);
}

void ask_save_current(ProgramState& ps) {
  TextConsole& con = ps.console;
  // A save that failed asks again, so that leaving or quitting never drops the edits
  // unless the user answers N.
  for (;;) {
    save_screen_box(ps.console, ps.box_record, k_top, k_left, k_width, k_height);
    draw_box(ps, colour::light_green, colour::red);
    con.write_at(13, 15, "             Save Current File ?  (Y/N)", colour::yellow, colour::red);
    con.set_colours(colour::light_grey, colour::black);
    Key k;
    do
      k = con.wait_key();
    while (!k.is_letter('y') && !k.is_letter('n'));
    restore_screen_box(ps.console, ps.box_record);
    if (k.is_letter('n') || save_dialog(ps) != SaveOutcome::failed)
      return;
  }
}

}  // namespace quarrix
