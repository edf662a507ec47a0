#pragma once

#include "state/program_state.h"

namespace quarrix {

// U in the browser: the latest step undone, its object shown with the field selected,
// and row 22 saying what happened.
void undo_key(ProgramState& ps);
// Ctrl+R in the browser: the latest undone step done again, shown the same way.
void redo_key(ProgramState& ps);

// At opening, before the first object is shown: journals that earlier runs left for
// this map. A recoverable one is offered ("Recover these edits? (Y/N)"), one that cannot
// be applied is kept aside with a notice, one that changes nothing is deleted.
void offer_left_edits(ProgramState& ps);

}  // namespace quarrix
