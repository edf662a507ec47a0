/*
 * Keeps the browser's object number within the current type's range.
 */
#include "state/program_state.h"

namespace quarrix {

void clamp_current_object(ProgramState& ps) {
  const int count = ps.object_count(ps.current_type);
  if (ps.current_object > count - 1)
    ps.current_object = count - 1;
  // With no objects, count is 0 and the step above leaves -1; this makes it 0.
  if (ps.current_object < 0)
    ps.current_object = 0;
}

}  // namespace quarrix
