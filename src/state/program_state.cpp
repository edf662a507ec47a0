/*
 * Keeps the browser's position inside the open map and ends the program when the document finds a
 * failed write. A change of type first resets a field the new type lacks, then clamps the object
 * to that type's count.
 */
#include "state/program_state.h"

#include "console/colours.h"
#include "console/screen_layout.h"
#include "state/program_exit.h"

namespace quarrix {

ProgramState::ProgramState(TextConsole& console_in, ScreenServices& screens_in)
    : console(console_in), screens(screens_in) {
  doc.set_failed_write_end([this] { end_after_failed_write(*this); });
}

void end_after_failed_write(ProgramState& ps) {
  TextConsole& con = ps.console;
  con.set_colours(colour::yellow, colour::black);
  con.write_at(k_message_row, 1, " *** ERROR - program execution terminated ***");
  con.end_line();
  // The edits are in the journal: the next opening of the map offers them.
  ps.doc.close_map(MapDocument::JournalFate::keep_if_unsaved);
  throw ProgramFatal{};
}

void set_current_type(ProgramState& ps, ObjectType type) {
  ps.current_type = type;
  if (ps.current_field > field_count(type))
    ps.current_field = 1;
  clamp_current_object(ps);
}

void clamp_current_object(ProgramState& ps) {
  const int count = ps.object_count(ps.current_type);
  // With no objects, count - 1 is -1, so the test against 0 must come second.
  if (ps.current_object > count - 1)
    ps.current_object = count - 1;
  if (ps.current_object < 0)
    ps.current_object = 0;
}

}  // namespace quarrix
