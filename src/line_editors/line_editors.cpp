/*
 * Blanks the whole legend row in light grey on black, the colours being set first.
 */
#include "line_editors/line_editors.h"

#include "console/colours.h"
#include "console/screen_layout.h"
#include "line_editors/line_editor_keys.h"

namespace quarrix {

void clear_legend_row(TextConsole& con) {
  con.set_colours(colour::light_grey, colour::black);
  con.blank(k_legend_row, 1, k_screen_cols);
}

}  // namespace quarrix
