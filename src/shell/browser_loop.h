#pragma once

#include "state/program_state.h"

namespace quarrix {

// The object browser's key loop for the open map. It ends only by a way out: leaving
// the map (Esc, MapLeft), quitting (ProgramQuit) or the fatal end (ProgramFatal).
[[noreturn]] void browser_loop(ProgramState& ps);

// The field the selection moves to from `field` among `count` fields.
int field_right(int field, int count);
int field_left(int field, int count);
int field_down(int field, int count);
int field_up(int field, int count);

}  // namespace quarrix
