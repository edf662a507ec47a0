#pragma once

#include "console/key_table.h"
#include "state/program_state.h"

namespace quarrix {

// The browser's reading aids: row 23 names the selected field's flags or where its link
// leads; G follows the field, Backspace goes back along the trail of G jumps.

inline constexpr std::size_t k_jump_trail_steps = 100;

// Row 23 for the selected field, blank when it has nothing to say or no field is
// selected. The colours are left as they were.
void show_field_note(ProgramState& ps);

// G: along the selected field's link, or to the object's parent. With the selection off
// it only turns the selection on; when there is nowhere to go, row 22 says why. Rows of
// the browser's key table.
KeyNext follow_link_key(ProgramState& ps, const Key& k);

// Backspace: back to where the latest G jump left from.
KeyNext go_back_key(ProgramState& ps, const Key& k);

}  // namespace quarrix
