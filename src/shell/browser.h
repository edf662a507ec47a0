#pragma once

#include <string>

#include "shell/program_exit.h"
#include "shell/program_state.h"

namespace quarrix {

// Colour roles.
namespace colour {
constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
              light_grey = 7, dark_grey = 8, light_blue = 9, light_green = 10, light_cyan = 11,
              light_red = 12, light_magenta = 13, yellow = 14, white = 15;
}

// Legend arrow groups.
inline constexpr char k_arrow_left = 27, k_arrow_right = 26, k_arrow_up = 24, k_arrow_down = 25;
std::string arrows_left_right();  // "\x1B \x1A"
std::string arrows_up_down();     // "\x18 \x19"
std::string arrows_all();         // both groups joined by a blank (seven characters)

// Browser screen.
void draw_title_bar(ProgramState& ps);
void show_current_file(ProgramState& ps);
void show_map_info(ProgramState& ps);
void show_object(ProgramState& ps);
void highlight_field(ProgramState& ps);
void unhighlight_field(ProgramState& ps);
void show_legend(ProgramState& ps, const std::string& text);
// Blanks `count` rows from `first_row` in the current colours.
void blank_rows(ProgramState& ps, int first_row, int count);
// Screen column of the value of field k (1-based) and its row.
int field_value_column(int field);
int field_row(int field);

// Control flow.
[[noreturn]] void quit_program(ProgramState& ps);
[[noreturn]] void fatal_error(ProgramState& ps);
void switch_type(ProgramState& ps, ObjectType type);
// Brings current_object into the range of current_type (a change of type).
void clamp_current_object(ProgramState& ps);

// Pop-ups of the shell.
// A double-lined frame of `width` x `height` cells from (top, left), blank inside, in
// the current colours.
void draw_frame(ProgramState& ps, int top, int left, int width, int height);
void save_screen_box(ProgramState& ps, int top, int left, int width, int height);
void restore_screen_box(ProgramState& ps);
void show_help(ProgramState& ps);
void jump_prompt(ProgramState& ps);
void save_map_as(ProgramState& ps);
void ask_save_current(ProgramState& ps);

}  // namespace quarrix
