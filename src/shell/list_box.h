#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "console/colours.h"
#include "console/screen_box.h"
#include "console/text_console.h"

namespace quarrix::list_box {

// The box of a list over the browser (the check list, the tag partners): rows 4 to 22,
// columns 2 to 79, so that row 24 stays free for the legend.
constexpr int k_top = 4, k_left = 2, k_width = 78, k_height = 19;
constexpr int k_inside = k_left + 2;  // first column of the texts
constexpr int k_text_width = k_width - 4;
constexpr int k_heading_row = 5;
constexpr int k_list_row = 7, k_list_rows = 11;
constexpr int k_rule_row = 18;
constexpr int k_detail_row = 19, k_detail_rows = 3;
constexpr int k_bottom_row = k_top + k_height - 1;  // the frame's bottom, row 22: messages

// The text cut or filled with blanks to `width`.
inline std::string padded(std::string text, std::size_t width) {
  if (text.size() > width)
    text.resize(width);
  text.resize(width, ' ');
  return text;
}

// The frame and the rule between the list and the chosen line's detail.
inline void draw_frame_and_rule(TextConsole& con) {
  con.set_colours(colour::yellow, colour::cyan);
  draw_frame(con, k_top, k_left, k_width, k_height);
  con.write_at(k_rule_row, k_left,
               "\xC7" + std::string(static_cast<std::size_t>(k_width - 2), '\xC4') + "\xB6");
}

// Line `index` of `count` chosen, the list's first shown line `top` moved so that it is
// in view.
inline void choose_line(int index, int count, int& selected, int& top) {
  selected = std::clamp(index, 0, count - 1);
  if (selected < top)
    top = selected;
  if (selected >= top + k_list_rows)
    top = selected - k_list_rows + 1;
}

}  // namespace quarrix::list_box
