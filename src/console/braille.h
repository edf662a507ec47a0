#pragma once

#include <cstdint>

#include "console/screen_grid.h"

namespace quarrix {

// A braille pattern cell shows 2 x 4 dots. Bit k of the pattern raises dot k + 1 in the
// order of the character set:
//   dot 1 (bit 0)  dot 4 (bit 3)
//   dot 2 (bit 1)  dot 5 (bit 4)
//   dot 3 (bit 2)  dot 6 (bit 5)
//   dot 7 (bit 6)  dot 8 (bit 7)
constexpr int k_braille_dots_wide = 2;
constexpr int k_braille_dots_high = 4;

// The bit of the dot in column x (0, 1) and row y (0..3) of a cell.
constexpr std::uint8_t braille_dot(int x, int y) {
  constexpr std::uint8_t left[4] = {0x01, 0x02, 0x04, 0x40};
  constexpr std::uint8_t right[4] = {0x08, 0x10, 0x20, 0x80};
  return x == 0 ? left[y] : right[y];
}

constexpr char32_t braille_code_point(std::uint8_t pattern) {
  return U'\u2800' + pattern;
}

// What a terminal that cannot show braille draws instead: one of . - | / \ + (a blank
// for no dots).
char braille_look_alike(std::uint8_t pattern);

constexpr Cell braille_cell(std::uint8_t pattern, std::uint8_t attribute) {
  return Cell{pattern, attribute, true};
}

}  // namespace quarrix
