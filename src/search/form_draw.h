#pragma once

#include <string>

#include "state/program_state.h"

namespace quarrix {

// Colours of the search form.
namespace form_colour {
constexpr int frame = 14, label = 4, text = 15, current = 11, check = 12, background = 3;
constexpr int input = 10;  // markers and editors inside the form
}  // namespace form_colour

// Screen row of a form item: the replace panel's are below a row that holds none.
inline int item_row(FormItem item) {
  const int n = item_number(item);
  return 4 + (n <= item_number(FormItem::types_current) ? n : n + 1);
}

// "Sectors only" and the like: the type's name with a capital initial.
std::string capital_type_name(ObjectType type);

void draw_search_form(ProgramState& ps);
void draw_check_marks(ProgramState& ps);
void highlight_item(ProgramState& ps);
void unhighlight_item(ProgramState& ps);
void draw_replace_panel(ProgramState& ps);
void remove_replace_panel(ProgramState& ps);

// The value beside an option: 24 blanks from column 43 in the form's colours.
void blank_value_line(ProgramState& ps, int row);
// Text in the form's item colours.
void form_write(ProgramState& ps, int row, int col, const std::string& text);

}  // namespace quarrix
