#pragma once

#include <string>

#include "console/text_console.h"

namespace quarrix {

// Blanks `count` rows from `first_row` in the current colours.
void blank_rows(TextConsole& con, int first_row, int count);
// The keys of the current screen (F2), centred on the bottom row in yellow.
void show_legend(TextConsole& con, const std::string& text);

}  // namespace quarrix
