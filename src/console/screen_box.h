#pragma once

#include <vector>

#include "console/text_console.h"

namespace quarrix {

// The cells under a pop-up box, recorded before it is drawn.
struct ScreenBoxRecord {
  int top = 0;
  int left = 0;
  int width = 0;
  int height = 0;
  std::vector<Cell> cells;
};

// A double-lined frame of `width` x `height` cells from (top, left), blank inside, in
// the current colours.
void draw_frame(TextConsole& con, int top, int left, int width, int height);
// Records the cells of the rectangle in `record` (one rectangle at a time), then sets the
// colours of a box.
void save_screen_box(TextConsole& con,
                     ScreenBoxRecord& record,
                     int top,
                     int left,
                     int width,
                     int height);
// Puts the recorded cells back and forgets them.
void restore_screen_box(TextConsole& con, ScreenBoxRecord& record);

}  // namespace quarrix
