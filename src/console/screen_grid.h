#pragma once

#include <array>
#include <cstdint>

namespace quarrix {

// One screen cell: a code page 437 byte and an attribute byte
// (foreground + 16 x background, bit 7 blink). A braille cell holds a dot pattern in
// place of the byte (console/braille.h); ordinary writes make a cell ordinary again.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool braille = false;
  bool operator==(const Cell&) const = default;
};

constexpr int k_screen_rows = 25;
constexpr int k_screen_cols = 80;

struct ScreenGrid {
  std::array<Cell, k_screen_rows * k_screen_cols> cells{};

  // Rows and columns count from 1.
  Cell& at(int row, int col) { return cells[(row - 1) * k_screen_cols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * k_screen_cols + (col - 1)]; }
  bool operator==(const ScreenGrid&) const = default;
};

}  // namespace quarrix
