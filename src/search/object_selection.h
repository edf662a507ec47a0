#pragma once

#include "state/program_state.h"

namespace quarrix {

// Items 8 to 11: Objects All, Range, Specific, use Function.
void activate_object_item(ProgramState& ps, FormItem item, bool right_arrow);
void objects_all_action(ProgramState& ps);
// The first object_list_count entries in ascending order.
void sort_object_list(SearchSettings& s);

// Specific switched on (also by the shorthands): marks, the cut of the list, then the
// list editor.
void open_object_list(ProgramState& ps);

// The shorthands of the select function. Each fills object_list and returns true when it
// applies; false sends the text on as an ordinary formula.
bool apply_walls_shorthand(ProgramState& ps, const std::string& text);
bool apply_sprites_shorthand(ProgramState& ps, const std::string& text);
void apply_found_objects(SearchSettings& s);

}  // namespace quarrix
