#pragma once

#include <vector>

#include "console/key_table.h"
#include "state/program_state.h"

namespace quarrix {

// The object browser's key loop for the open map. It ends only by a way out: leaving
// the map (Esc, MapLeft), quitting (ProgramQuit) or the fatal end (ProgramFatal).
[[noreturn]] void browser_loop(ProgramState& ps);

// The keys of the browser and of its state without objects, a line per description.
std::vector<KeyLine> browser_key_lines();
std::vector<KeyLine> no_objects_key_lines();

// The field the selection moves to from `field` among `count` fields.
int field_right(int field, int count);
int field_left(int field, int count);
int field_down(int field, int count);
int field_up(int field, int count);

}  // namespace quarrix
