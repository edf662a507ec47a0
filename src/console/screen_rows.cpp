/*
 * Blanks screen rows, and writes a legend centred on its own freshly blanked row.
 */
#include "console/screen_rows.h"

#include <algorithm>

#include "console/colours.h"
#include "console/screen_layout.h"

namespace quarrix {

void blank_rows(TextConsole& con, int first_row, int count) {
  con.blank(first_row, 1, k_screen_cols * count);
}

void show_legend(TextConsole& con, const std::string& text) {
  con.set_colours(colour::yellow, colour::black);
  con.blank(k_legend_row, 1, k_screen_cols);
  const int len = static_cast<int>(text.size());
  // Columns count from 1, hence the floor: 30 characters start at column 25, 79 at 1.
  con.write_at(k_legend_row, std::max(1, (k_screen_cols - len) / 2), text);
}

}  // namespace quarrix
