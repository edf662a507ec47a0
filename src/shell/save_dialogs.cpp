#include <span>
#include <string>
#include <vector>

#include "console/text_fit.h"
#include "editing/value_editor.h"
#include "line_editors/line_editors.h"
#include "platform/safe_write.h"
#include "shell/browser.h"

namespace quarrix {

namespace {

constexpr int k_top = 11, k_left = 12, k_width = 57, k_height = 5;
constexpr std::size_t k_inner_width = k_width - 2;
// A message of two rows makes the box one row taller, so the cells under it are kept
// from the start.
constexpr int k_kept_height = k_height + 1;

enum class SaveOutcome { saved, cancelled, failed };

void draw_box(ProgramState& ps, int foreground, int background) {
  ps.console.set_colours(foreground, background);
  draw_frame(ps.console, k_top, k_left, k_width, k_height);
}

// A line inside the box, on the row under the path: why a save failed, or a question.
// A message too long for the row goes on over a second one, the box growing by a row
// for it, so that nothing of it is lost (it may name where the old map was kept).
// Returns the number of rows used.
int show_in_box(ProgramState& ps, const std::string& message) {
  const std::vector<std::string> rows = save_box_rows(message);
  if (rows.size() > 1) {
    const std::string inside(k_inner_width, ' '), rule(k_inner_width, '\xCD');
    ps.console.set_colours(colour::light_cyan, colour::cyan);
    ps.console.write_at(k_top + k_height - 1, k_left, "\xBA" + inside + "\xBA");
    ps.console.write_at(k_top + k_height, k_left, "\xC8" + rule + "\xBC");
  }
  for (std::size_t i = 0; i < rows.size(); ++i)
    ps.console.write_at(k_top + 3 + static_cast<int>(i), k_left + 1, rows[i], colour::yellow,
                        colour::cyan);
  return static_cast<int>(rows.size());
}

// Takes a message of `rows` rows off again: the box is back to its own size.
void clear_box_line(ProgramState& ps, int rows = 1) {
  ps.console.set_colours(colour::light_cyan, colour::cyan);
  ps.console.blank(k_top + 3, k_left + 1, static_cast<int>(k_inner_width));
  if (rows > 1) {
    const std::string rule(k_inner_width, '\xCD');
    ps.console.write_at(k_top + k_height - 1, k_left, "\xC8" + rule + "\xBC");
    const auto& kept = ps.box_record.cells;
    const auto last = static_cast<std::size_t>(k_width * k_height);
    ps.console.write_cells(k_top + k_height, k_left,
                           std::span<const Cell>(kept).subspan(last, k_width));
  }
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
  save_screen_box(ps.console, ps.box_record, k_top, k_left, k_width, k_kept_height);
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
    // The question is asked only when the save could be made: a file the user may not
    // write is refused at once.
    const bool replacing = is_another_existing_file(target, ps.doc.map_path);
    Result<> saved = replacing ? ps.doc.save_refusal(target) : Result<>{};
    if (saved) {
      if (replacing && !replace_confirmed(ps))
        continue;
      saved = ps.doc.save_as(target);
    }
    if (saved) {
      show_current_path(ps);
      con.end_line();
      outcome = SaveOutcome::saved;
      break;
    }
    const int rows = show_in_box(ps, saved.reason());
    outcome = SaveOutcome::failed;
    how.first_key = con.wait_key();
    clear_box_line(ps, rows);
  }
  restore_screen_box(ps.console, ps.box_record);
  return outcome;
}

}  // namespace

std::vector<std::string> save_box_rows(const std::string& message) {
  if (message.size() <= k_inner_width) {
    std::string row = message.size() < k_inner_width ? " " + message : message;
    row.resize(k_inner_width, ' ');
    return {row};
  }
  std::vector<std::string> rows = wrap_text(message, k_inner_width - 1);
  rows.resize(2);  // no reason needs more; a third row would leave the screen's middle
  for (std::string& row : rows) {
    // One character: GCC 12 -O3 takes a text inserted at 0 for an overlapping copy.
    row.insert(row.begin(), ' ');
    row.resize(k_inner_width, ' ');
  }
  return rows;
}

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
