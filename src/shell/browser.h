#pragma once

#include <string>
#include <vector>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/key_table.h"
#include "console/screen_box.h"
#include "console/screen_rows.h"
#include "state/program_exit.h"
#include "state/program_state.h"

namespace quarrix {

// Browser screen.
void draw_title_bar(ProgramState& ps);
void show_current_file(ProgramState& ps);
// The map's path after " Current File = ", as the locale decodes it and shortened in its
// middle to the row's 64 columns; blanks the row's rest first.
void show_current_path(ProgramState& ps);
void show_map_info(ProgramState& ps);
void show_object(ProgramState& ps);
void highlight_field(ProgramState& ps);
// What show_object and highlight_field draw, for an object and values given rather than
// read: the search run draws a hit late, when the screen is about to be shown.
void draw_object(ProgramState& ps, ObjectType type, int object, const ObjectFields& fields);
void highlight_value(ProgramState& ps, int field, std::int32_t value);
// The colours and cursor that highlight_value leaves, with nothing drawn.
void leave_as_highlighted(ProgramState& ps, int field, std::int32_t value);
void unhighlight_field(ProgramState& ps);
// Screen column of the value of field k (1-based) and its row.
int field_value_column(int field);
int field_row(int field);

// Control flow.
[[noreturn]] void quit_program(ProgramState& ps);
// The fatal end: its message, under it the reason in the user's words ("the current
// folder no longer exists"), a key, and the end without the save question.
[[noreturn]] void fatal_error(ProgramState& ps, const std::string& reason);
void switch_type(ProgramState& ps, ObjectType type);

// Pop-ups of the shell.
void show_help(ProgramState& ps);
void jump_prompt(ProgramState& ps);
// The jump prompt's keys, a line per description.
std::vector<KeyLine> jump_key_lines();
void save_map_as(ProgramState& ps);
// The rows of the save box that show `message` (why a save failed, or a question): one
// when it fits, else two, each 55 columns.
std::vector<std::string> save_box_rows(const std::string& message);
void ask_save_current(ProgramState& ps);

}  // namespace quarrix
