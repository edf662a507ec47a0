#pragma once

// How each cell of a tmux pane looks: its character and its colours and attributes, read
// back from `capture-pane -p -e` (the text with its SGR escapes).

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tmux/tmux_session.h"

namespace quarrix {

constexpr int k_default_colour = -1;

struct CellLook {
  std::string glyph;  // one character, UTF-8
  int fg = k_default_colour;
  int bg = k_default_colour;
  bool bold = false;
  bool underline = false;
  bool reverse = false;

  // The colours the eye sees, reverse video applied; the terminal's own text and paper
  // colours are colours of their own.
  int text_colour() const { return reverse ? paper(bg) : text(fg); }
  int paper_colour() const { return reverse ? text(fg) : paper(bg); }

 private:
  static int text(int c) { return c == k_default_colour ? 1000 : c; }
  static int paper(int c) { return c == k_default_colour ? 1001 : c; }
};

namespace detail {

inline void apply_sgr(const std::string& parameters, CellLook& pen) {
  std::vector<int> p;
  std::string number;
  for (char c : parameters + ";") {
    if (c == ';' || c == ':') {
      p.push_back(number.empty() ? 0 : std::stoi(number));
      number.clear();
    } else {
      number += c;
    }
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0)
      pen = CellLook{};
    else if (v == 1)
      pen.bold = true;
    else if (v == 4)
      pen.underline = true;
    else if (v == 7)
      pen.reverse = true;
    else if (v == 21 || v == 22)
      pen.bold = false;
    else if (v == 24)
      pen.underline = false;
    else if (v == 27)
      pen.reverse = false;
    else if (v >= 30 && v <= 37)
      pen.fg = v - 30;
    else if (v == 39)
      pen.fg = k_default_colour;
    else if (v >= 40 && v <= 47)
      pen.bg = v - 40;
    else if (v == 49)
      pen.bg = k_default_colour;
    else if (v >= 90 && v <= 97)
      pen.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107)
      pen.bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && i + 1 < p.size()) {
      int colour = k_default_colour;
      if (p[i + 1] == 5 && i + 2 < p.size()) {
        colour = p[i + 2];
        i += 2;
      } else if (p[i + 1] == 2 && i + 4 < p.size()) {
        colour = 256 + (p[i + 2] << 16) + (p[i + 3] << 8) + p[i + 4];
        i += 4;
      }
      (v == 38 ? pen.fg : pen.bg) = colour;
    }
  }
}

}  // namespace detail

// Rows of cells, from the first row of the pane; a row ends where its text ends.
inline std::vector<std::vector<CellLook>> screen_looks(const std::string& coloured) {
  std::vector<std::vector<CellLook>> rows(1);
  CellLook pen;
  for (std::size_t i = 0; i < coloured.size();) {
    const auto c = static_cast<unsigned char>(coloured[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1B) {
      if (i + 1 < coloured.size() && coloured[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < coloured.size() && !(coloured[end] >= 0x40 && coloured[end] <= 0x7E))
          ++end;
        if (end < coloured.size() && coloured[end] == 'm')
          detail::apply_sgr(coloured.substr(i + 2, end - i - 2), pen);
        i = end + 1;
      } else {
        i += 3;  // a character set choice such as "Esc ( B"
      }
      continue;
    }
    std::size_t length = 1;
    if (c >= 0xF0)
      length = 4;
    else if (c >= 0xE0)
      length = 3;
    else if (c >= 0xC0)
      length = 2;
    CellLook cell = pen;
    cell.glyph = coloured.substr(i, length);
    rows.back().push_back(cell);
    i += length;
  }
  return rows;
}

// A cell as a failure message shows it.
inline std::string describe(const CellLook& c) {
  return "\"" + c.glyph + "\" text " + std::to_string(c.text_colour()) + " on " +
         std::to_string(c.paper_colour()) + (c.bold ? " bold" : "") +
         (c.underline ? " underlined" : "");
}

// A terminal type that tmux is told, and the colours its terminal description offers.
struct ColourLevel {
  const char* term;
  const char* colours;
};

inline void PrintTo(const ColourLevel& level, std::ostream* out) {
  *out << level.term << " (" << level.colours << " colours)";
}

// A test's name for a colour level: "eight_xterm", "sixteen_tmux_256color".
inline std::string colour_level_name(const ::testing::TestParamInfo<ColourLevel>& info) {
  std::string name = info.param.term;
  for (char& c : name)
    if (c == '-')
      c = '_';
  return std::string(info.param.colours) + "_" + name;
}

// Tests run once under each colour level; without tmux they are skipped.
class ColourLevelTest : public ::testing::TestWithParam<ColourLevel> {
 protected:
  void SetUp() override {
    if (!have_tmux())
      GTEST_SKIP() << "tmux is not installed";
  }
};

}  // namespace quarrix
