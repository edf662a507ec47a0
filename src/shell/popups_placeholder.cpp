/*
 * Gives the pop-ups and prompts empty bodies: each call returns at once and changes nothing.
 */
#include "shell/browser.h"

namespace quarrix {

void save_screen_box(ProgramState&, int, int, int, int) {}
void restore_screen_box(ProgramState&) {}
void show_help(ProgramState&) {}
void jump_prompt(ProgramState&) {}
void save_map_as(ProgramState&) {}
void ask_save_current(ProgramState&) {}

}  // namespace quarrix
