#include "console/braille.h"

#include <bit>

namespace quarrix {

namespace {

// Rows (bit y) with a dot in column x.
int column_rows(std::uint8_t pattern, int x) {
  int rows = 0;
  for (int y = 0; y < k_braille_dots_high; ++y)
    if (pattern & braille_dot(x, y))
      rows |= 1 << y;
  return rows;
}

int row_span(int rows) {
  return rows == 0 ? 0
                   : std::bit_width(static_cast<unsigned>(rows)) -
                         std::countr_zero(static_cast<unsigned>(rows)) - 1;
}

int row_sum(int rows) {
  int sum = 0;
  for (int y = 0; y < k_braille_dots_high; ++y)
    if (rows & (1 << y))
      sum += y;
  return sum;
}

}  // namespace

char braille_look_alike(std::uint8_t pattern) {
  if (pattern == 0)
    return ' ';
  if (std::popcount(pattern) == 1)
    return '.';
  const int left = column_rows(pattern, 0);
  const int right = column_rows(pattern, 1);
  const bool tall = row_span(left) >= 2 || row_span(right) >= 2;
  // A row with both dots is a level stroke; with a tall column as well, a corner or a
  // crossing.
  if ((left & right) != 0)
    return tall ? '+' : '-';
  if (left == 0 || right == 0)
    return '|';
  // Dots in both columns but never side by side: a slant, falling to the right when the
  // right column's dots lie lower (rows count downwards).
  const int left_weight = row_sum(left) * std::popcount(static_cast<unsigned>(right));
  const int right_weight = row_sum(right) * std::popcount(static_cast<unsigned>(left));
  if (right_weight > left_weight)
    return '\\';
  if (right_weight < left_weight)
    return '/';
  return '+';
}

}  // namespace quarrix
