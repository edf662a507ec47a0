/*
 * Draws box frames and keeps what a pop-up covers. Save must run before the box is drawn, and
 * restore afterwards with the same record, since that holds both the rectangle and its cells, row
 * by row.
 */
#include "console/screen_box.h"

#include <string>

#include "console/colours.h"

namespace quarrix {

void draw_frame(TextConsole& con, int top, int left, int width, int height) {
  // The width must be at least 2: the difference becomes an unsigned length.
  const std::string rule(static_cast<std::size_t>(width - 2), '\xCD');
  const std::string inside(static_cast<std::size_t>(width - 2), ' ');
  con.write_at(top, left, "\xC9" + rule + "\xBB");
  for (int r = top + 1; r < top + height - 1; ++r)
    con.write_at(r, left, "\xBA" + inside + "\xBA");
  con.write_at(top + height - 1, left, "\xC8" + rule + "\xBC");
}

void save_screen_box(TextConsole& con,
                     ScreenBoxRecord& rec,
                     int top,
                     int left,
                     int width,
                     int height) {
  rec.top = top;
  rec.left = left;
  rec.width = width;
  rec.height = height;
  rec.cells.clear();
  rec.cells.reserve(static_cast<std::size_t>(width * height));
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      rec.cells.push_back(Cell{con.cell_char(top + r, left + c), con.cell_attr(top + r, left + c)});
  con.set_colours(colour::yellow, colour::cyan);
}

void restore_screen_box(TextConsole& con, ScreenBoxRecord& rec) {
  std::size_t i = 0;
  for (int r = 0; r < rec.height; ++r)
    for (int c = 0; c < rec.width; ++c, ++i) {
      if (i >= rec.cells.size())
        break;
      // Attribute 0x9E splits into foreground 14 + 16 for blink and background 1. The last cell's
      // colours stay set afterwards.
      const Cell cell = rec.cells[i];
      // Bit 7 of the attribute is blink, which the console takes as foreground + 16.
      const int blink = (cell.attr & 0x80) ? 16 : 0;
      con.set_colours((cell.attr & 15) + blink, (cell.attr >> 4) & 7);
      con.move(rec.top + r, rec.left + c);
      con.write(std::string_view(reinterpret_cast<const char*>(&cell.ch), 1));
    }
  // With the height back at 0, a second restore draws nothing.
  rec = ScreenBoxRecord{};
}

}  // namespace quarrix
