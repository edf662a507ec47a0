#pragma once

#include <vector>

#include "console/key_table.h"
#include "state/program_state.h"

namespace quarrix {

// F5 in the browser or in decimal editing: the search form, then the run and its report
// when F5 is pressed on the form. Returns to the browser's key loop.
void open_search_form(ProgramState& ps);

// The form's keys, a line per description.
std::vector<KeyLine> search_form_key_lines();

}  // namespace quarrix
