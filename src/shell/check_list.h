#pragma once

#include <vector>

#include "console/key_table.h"
#include "state/program_state.h"

namespace quarrix {

// F4 in the browser: checks the working copy as it stands (never writing) and lists the
// problems in a box over the browser. Enter leaves the browser on the object and field
// of the chosen problem, with the field selection on; Esc leaves it as it was.
void show_check_list(ProgramState& ps);

// The box's keys, a line per description.
std::vector<KeyLine> check_list_key_lines();

}  // namespace quarrix
