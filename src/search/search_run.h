#pragma once

#include "state/program_state.h"

namespace quarrix {

// F5 on the search form: the walk over types, objects and fields with the hit step at
// every hit, then the results report. Ends on the browser screen.
void run_search(ProgramState& ps);

// One hit on field current_field of the object on screen: the proposed value, the
// value editor in search context. True when the run is to end "Cancelled".
bool run_hit_step(ProgramState& ps);

class LateHitView;
// The run's automatic hit on field current_field: what view.show_hit() and run_hit_step
// make of it, less the colours and cursor of the highlight where the step sets its own
// before anything reads them.
bool run_automatic_hit(ProgramState& ps, LateHitView& view);

// The report box, its key, and the return to the browser on the latest hit.
void show_search_report(ProgramState& ps);

}  // namespace quarrix
