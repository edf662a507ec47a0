#pragma once

#include "state/program_state.h"

namespace quarrix {

// Elements Specific: the one-field-at-a-time list on row 11.
void run_element_list(ProgramState& ps);
// As ESC in the list: Elements All, Select Bits off.
void leave_element_list(ProgramState& ps);
// "n element(s) selected" on row 11.
void show_selected_field_count(ProgramState& ps);

}  // namespace quarrix
