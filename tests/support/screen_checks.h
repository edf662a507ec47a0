#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/text_console.h"
#include "support/file_bytes.h"

namespace quarrix {

// The attribute byte of a foreground on a background.
constexpr std::uint8_t attr(int fg, int bg) {
  return static_cast<std::uint8_t>(fg + 16 * bg);
}

// `len` code page 437 bytes of the grid from (row, col).
inline std::string cells(const TextConsole& con, int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len; ++c)
    s += static_cast<char>(con.cell_char(row, c));
  return s;
}

}  // namespace quarrix
