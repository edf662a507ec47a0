/*
 * Works out where a list's highlight goes, without drawing: the window moves only when the
 * highlight is already at its edge.
 */
#include <algorithm>

#include "console/key_codes.h"
#include "file_dialog/dialog_keys.h"

namespace quarrix {

ListMove move_in_list(int& top, int& row, int count, int rows, int scan_code) {
  // top + row - 1 is the number of the highlighted entry; >= also stops an empty list, where 1 >=
  // 0.
  const bool on_last = top + row - 1 >= count;
  switch (scan_code) {
    case scan::up:
      if (row > 1) {
        --row;
        return ListMove::row_moved;
      }
      if (top > 1) {
        --top;
        return ListMove::scrolled;
      }
      return ListMove::none;
    case scan::down:
      if (on_last)
        return ListMove::none;
      if (row < rows) {
        ++row;
        return ListMove::row_moved;
      }
      ++top;
      return ListMove::scrolled;
    case scan::pgup:
      if (row > 1) {
        row = 1;
        return ListMove::row_moved;
      }
      if (top > 1) {
        top = std::max(top - rows, 1);
        return ListMove::scrolled;
      }
      return ListMove::none;
    case scan::pgdn:
      if (on_last)
        return ListMove::none;
      if (row < rows) {
        row = std::min(rows, count - top + 1);
        return ListMove::row_moved;
      }
      // With 20 entries, 13 rows and top 1, top becomes min(14, 8) = 8, so the last window stays
      // full.
      top = std::min(top + rows, count - rows + 1);
      row = rows;
      return ListMove::scrolled;
    default:
      return ListMove::none;
  }
}

}  // namespace quarrix
