/*
 * Carries out undo and redo for the browser and, at opening, deals with unsaved edits left by
 * earlier runs. For undo and redo the document changes its values first; then the browser is moved
 * to the object that was touched and redrawn, and the message is written last. Left edits are
 * handled one journal at a time by their verdict: set aside with a notice, deleted, or offered for
 * recovery. The boxes share one drawing function that saves the screen into the program state, and
 * whoever draws a box must restore it after the key.
 */
#include "shell/undo_redo.h"

#include <ctime>
#include <string>

#include "console/screen_layout.h"
#include "editing/value_editor.h"
#include "shell/browser.h"

namespace quarrix {

namespace {

// The height of 6 is four text lines and two frame rows; the width of 57 leaves 53 columns for
// text, inside the frame and one space at each side.
constexpr int k_box_top = 10, k_box_left = 12, k_box_width = 57, k_box_height = 6;
constexpr int k_message_col = 2;

void show_message(ProgramState& ps, const std::string& text) {
  ps.console.write_at(k_message_row, k_message_col, text, colour::yellow, colour::black);
  ps.console.set_colours(colour::light_grey, colour::black);
}

std::string values_text(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " value" : " values");
}

// A search run or a mend is summed up by its count of changed values. Any other step is described
// by its first change alone, undo naming the old value and redo the new one, as in "Undone: sprite
// 40 hitag back to 5".
std::string step_text(ProgramState& ps, const ChangeHistory::Step& step, bool undone) {
  const FieldChange& c = ps.doc.history().change(step.first);
  const std::string done = undone ? "Undone: " : "Redone: ";
  if (step.kind == StepKind::search_run)
    return done + "search and replace, " + values_text(ps.doc.history().values_changed(step));
  if (step.kind == StepKind::mend)
    return done + "mend, " + values_text(ps.doc.history().values_changed(step));
  const std::string place = c.is_header() ? "header " + std::string(header_name(c.field()))
                                          : std::string(type_name_lower(c.type())) + " " +
                                                std::to_string(c.object()) + " " +
                                                std::string(field_name(c.type(), c.field()));
  return done + place + (undone ? " back to " : " to ") +
         std::to_string(undone ? c.old_value : c.new_value);
}

// The object the step touched first, with its field selected; the header as it now is.
void show_step(ProgramState& ps, const ChangeHistory::Step& step, bool undone) {
  ps.console.set_colours(colour::light_grey, colour::black);
  blank_rows(ps.console, k_header_row, k_header_rows);
  show_map_info(ps);
  std::size_t first = step.first;
  // Header changes have no object to go to, so they are passed over. In a step of changes 10 to 12
  // where only 10 is in the header, this stops at 11; if all three are, it ends at 13 and the
  // browser stays on its current object.
  while (first < step.first + step.count && ps.doc.history().change(first).is_header())
    ++first;
  if (first < step.first + step.count) {
    const FieldChange& c = ps.doc.history().change(first);
    if (c.type() != ps.current_type) {
      // The rows are blanked only when the type changes, since another type's fields are about to
      // be drawn there. The object and field are set after switch_type, so that they stand
      // whatever place it picks.
      blank_rows(ps.console, k_object_row, k_object_rows);
      switch_type(ps, c.type());
    }
    ps.current_object = c.object();
    ps.current_field = c.field();
    ps.field_select_on = true;
  }
  show_object(ps);
  show_message(ps, step_text(ps, step, undone));
}

void after_step(ProgramState& ps,
                const std::optional<ChangeHistory::Step>& step,
                bool undone,
                const char* nothing) {
  // An empty step means the history had nothing to give, so the screen and the current place stay
  // as they are.
  if (!step) {
    show_message(ps, nothing);
    return;
  }
  show_step(ps, *step, undone);
}

std::string clock_text(std::int64_t t, const char* format) {
  const std::time_t seconds = static_cast<std::time_t>(t);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  // strftime gives 0 when the text does not fit, and the buffer's content is then unspecified, so
  // an empty string is returned instead.
  return std::strftime(text, sizeof text, format, &local) > 0 ? text : "";
}

// "on 2024-05-03 between 14:02 and 14:22."
std::string when_text(std::int64_t first, std::int64_t last) {
  const std::string first_day = clock_text(first, "%Y-%m-%d");
  const std::string last_day = clock_text(last, "%Y-%m-%d");
  const std::string first_time = clock_text(first, "%H:%M");
  const std::string last_time = clock_text(last, "%H:%M");
  // The formatted texts are compared, not the seconds: 14:02:05 and 14:02:50 on one day give "at
  // 14:02", while edits on both sides of midnight name both days.
  if (first_day != last_day)
    return "between " + first_day + " " + first_time + " and " + last_day + " " + last_time + ".";
  if (first_time == last_time)
    return "on " + first_day + " at " + first_time + ".";
  return "on " + first_day + " between " + first_time + " and " + last_time + ".";
}

void draw_box(ProgramState& ps, const std::string (&lines)[4]) {
  TextConsole& con = ps.console;
  save_screen_box(con, ps.box_record, k_box_top, k_box_left, k_box_width, k_box_height);
  con.set_colours(colour::light_green, colour::red);
  draw_frame(con, k_box_top, k_box_left, k_box_width, k_box_height);
  // A longer line is cut at 53 characters, so it cannot run over the right border.
  for (int i = 0; i < 4; ++i)
    con.write_at(k_box_top + 1 + i, k_box_left + 2, lines[i].substr(0, k_box_width - 4),
                 colour::yellow, colour::red);
  con.set_colours(colour::light_grey, colour::black);
}

std::string centred(const std::string& text) {
  const std::size_t room = k_box_width - 4;
  // "(press a key)" has 13 characters, so it gets (53 - 13) / 2 = 20 spaces. The size test keeps
  // the unsigned subtraction from wrapping on a text wider than the room.
  return std::string(text.size() < room ? (room - text.size()) / 2 : 0, ' ') + text;
}

bool ask_recover(ProgramState& ps, const LeftEdits& left) {
  const std::string lines[4] = {
      "An earlier run ended without closing this map.",
      "It left unsaved edits: " + values_text(left.values) + ", made",
      when_text(left.first_time, left.last_time),
      centred("Recover these edits? (Y/N)"),
  };
  draw_box(ps, lines);
  Key k;
  // Only Y and N end the wait, because N makes the caller delete the journal and a stray key must
  // not decide that.
  do
    k = ps.console.wait_key();
  while (!k.is_letter('y') && !k.is_letter('n'));
  restore_screen_box(ps.console, ps.box_record);
  return k.is_letter('y');
}

void tell_kept_aside(ProgramState& ps, LeftEdits& left) {
  const bool damaged = left.verdict == LeftEdits::Verdict::damaged;
  // Done before the box is drawn, because the notice tells the outcome: an empty name means the
  // journal still lies under its old one.
  const std::string kept = ps.doc.keep_left_edits_aside(left);
  const std::string lines[4] = {
      damaged ? "A journal of unsaved edits was found beside this map,"
              : "A journal of unsaved edits of this map was found,",
      damaged ? "but it is damaged, so it was not applied."
              : "but the map has changed since, so it was not applied.",
      kept.empty() ? "It was left as it was: " + left.name + "." : "It is kept as " + kept + ".",
      centred("(press a key)"),
  };
  draw_box(ps, lines);
  ps.console.wait_key();
  restore_screen_box(ps.console, ps.box_record);
}

}  // namespace

void undo_key(ProgramState& ps) {
  after_step(ps, ps.doc.undo(), true, "Nothing to undo");
}

void redo_key(ProgramState& ps) {
  after_step(ps, ps.doc.redo(), false, "Nothing to redo");
}

void offer_left_edits(ProgramState& ps) {
  std::vector<LeftEdits> found = ps.doc.find_left_edits();
  bool recovered = false;
  for (LeftEdits& left : found) {
    switch (left.verdict) {
      case LeftEdits::Verdict::damaged:
      case LeftEdits::Verdict::map_changed:
        tell_kept_aside(ps, left);
        break;
      case LeftEdits::Verdict::nothing_to_recover:
        ps.doc.delete_left_edits(left);
        break;
      case LeftEdits::Verdict::recoverable:
        // Edits of two runs cannot both apply: a second one waits for a later opening.
        if (recovered)
          break;
        if (!ask_recover(ps, left)) {
          ps.doc.delete_left_edits(left);
          break;
        }
        ps.doc.recover(left);
        recovered = true;
        show_message(ps, "Recovered: " + values_text(left.values));
        break;
    }
  }
}

}  // namespace quarrix
