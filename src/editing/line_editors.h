#pragma once

#include "shell/program_state.h"

namespace quarrix {

// The one-line editors; they read and write ps.editor.
void edit_number(ProgramState& ps);
void edit_bit_pattern(ProgramState& ps);
void edit_text(ProgramState& ps);

}  // namespace quarrix
