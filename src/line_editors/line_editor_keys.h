#pragma once

#include "console/text_console.h"

namespace quarrix {

// Every key of a line editor first clears the legend row.
void clear_legend_row(TextConsole& con);

}  // namespace quarrix
