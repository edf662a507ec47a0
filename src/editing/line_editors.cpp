/*
 * Blanks row 24 from its first column, in colours 7 and 0.
 */
#include "editing/line_editors.h"

#include "editing/line_editor_keys.h"

namespace quarrix {

void clear_legend_row(TextConsole& con) {
  con.set_colours(7, 0);
  con.blank(24, 1, k_screen_cols);
}

}  // namespace quarrix
