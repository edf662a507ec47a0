#include "editing/line_editors.h"

namespace quarrix {

void edit_number(ProgramState&) {}
void edit_bit_pattern(ProgramState&) {}
void edit_text(ProgramState&) {}

}  // namespace quarrix
