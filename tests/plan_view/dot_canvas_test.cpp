#include "plan_view/dot_canvas.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/braille.h"

namespace quarrix {
namespace {

// The shift is done in 64 bits because 2^33 does not fit a 32-bit int. A line from -k_big to k_big
// spans 2^34 dots.
constexpr std::int64_t k_big = std::int64_t{1} << 33;

// The canvas's dots as rows of '#' and '.'.
std::vector<std::string> picture(const DotCanvas& c) {
  // Row 0 is the top one, so y grows downwards in the pictures. A canvas of 4 x 2 cells gives 8
  // strings of 8 characters.
  std::vector<std::string> rows;
  for (int y = 0; y < c.dots_high(); ++y) {
    std::string row;
    for (int x = 0; x < c.dots_wide(); ++x)
      row += c.has_dot(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The canvas as a terminal without braille shows it.
std::vector<std::string> look_alikes(const DotCanvas& c) {
  // One string per row of cells, not of dots: the same 4 x 2 canvas gives 2 strings of 4
  // characters.
  std::vector<std::string> rows;
  for (int r = 0; r < c.rows(); ++r) {
    std::string row;
    for (int col = 0; col < c.cols(); ++col)
      row += braille_look_alike(c.pattern(col, r));
    rows.push_back(row);
  }
  return rows;
}

// Comparing one text with line ends, instead of two vectors, lets a failure print the pictures row
// under row.
std::string joined(const std::vector<std::string>& rows) {
  std::string s;
  for (const auto& r : rows)
    s += r + "\n";
  return s;
}

// `dots` and `look_alikes` describe the same line, so a change to one picture usually needs the
// other changed too. The test indexes `dots` directly, so it must keep its full 8 rows of 8
// characters.
struct LineCase {
  const char* name;
  DotPoint a, b;
  std::vector<std::string> dots;         // 8 x 8 dots
  std::vector<std::string> look_alikes;  // 4 x 2 cells
};

const std::vector<LineCase>& line_cases() {
  // The two cases across 2^33 dots differ by a shift of 8. In the first, y reaches one half
  // exactly at x = 0, so the whole visible row is at y = 1. In the second that happens at x = 8,
  // just off the canvas, so the row stays at 0. In the last case one end lies a single step past
  // k_max_dot_coordinate, and nothing is drawn although the line would cross the canvas.
  static const std::vector<LineCase> cases = {
      {"horizontal",
       {0, 3},
       {7, 3},
       {"........", "........", "........", "########", "........", "........", "........",
        "........"},
       {"----", "    "}},
      {"vertical",
       {2, 0},
       {2, 7},
       {"..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....",
        "..#....."},
       {" |  ", " |  "}},
      {"diagonal falling",
       {0, 0},
       {7, 7},
       {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.",
        ".......#"},
       {"\\\\  ", "  \\\\"}},
      {"diagonal rising",
       {0, 7},
       {7, 0},
       {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......",
        "#......."},
       {"  //", "//  "}},
      {"shallow",
       {0, 0},
       {7, 3},
       {"##......", "..##....", "....##..", "......##", "........", "........", "........",
        "........"},
       {"----", "    "}},
      {"steep",
       {1, 0},
       {3, 7},
       {".#......", ".#......", "..#.....", "..#.....", "..#.....", "..#.....", "...#....",
        "...#...."},
       {"||  ", " \\  "}},
      {"a half rounds upwards, either way round",
       {2, 1},
       {0, 0},
       {"#.......", ".##.....", "........", "........", "........", "........", "........",
        "........"},
       {"\\.  ", "    "}},
      {"entering from the top left",
       {-3, -3},
       {4, 4},
       {"#.......", ".#......", "..#.....", "...#....", "....#...", "........", "........",
        "........"},
       {"\\\\  ", "  . "}},
      {"leaving at the bottom right",
       {5, 5},
       {12, 12},
       {"........", "........", "........", "........", "........", ".....#..", "......#.",
        ".......#"},
       {"    ", "  .\\"}},
      {"crossing the whole canvas",
       {-10, 4},
       {20, 4},
       {"........", "........", "........", "........", "########", "........", "........",
        "........"},
       {"    ", "----"}},
      {"cutting off a corner",
       {-1, 9},
       {9, -1},
       {"........", ".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....",
        ".#......"},
       {"  ./", "./. "}},
      {"passing outside a corner",
       {-5, 0},
       {0, -5},
       {"........", "........", "........", "........", "........", "........", "........",
        "........"},
       {"    ", "    "}},
      {"a single dot",
       {3, 5},
       {3, 5},
       {"........", "........", "........", "........", "........", "...#....", "........",
        "........"},
       {"    ", " .  "}},
      {"a single dot outside",
       {8, 2},
       {8, 2},
       {"........", "........", "........", "........", "........", "........", "........",
        "........"},
       {"    ", "    "}},
      {"the diagonal of a whole 32-bit map at one unit per dot",
       {-k_big, -k_big},
       {k_big, k_big},
       {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.",
        ".......#"},
       {"\\\\  ", "  \\\\"}},
      {"just past a half across 2^33 dots",
       {-k_big / 2, 0},
       {k_big / 2, 1},
       {"........", "########", "........", "........", "........", "........", "........",
        "........"},
       {"----", "    "}},
      {"just short of a half across 2^33 dots",
       {-k_big / 2 + 8, 0},
       {k_big / 2 + 8, 1},
       {"########", "........", "........", "........", "........", "........", "........",
        "........"},
       {"----", "    "}},
      {"beyond the drawable range",
       {-k_max_dot_coordinate - 1, 0},
       {k_max_dot_coordinate, 0},
       {"........", "........", "........", "........", "........", "........", "........",
        "........"},
       {"    ", "    "}},
  };
  return cases;
}

TEST(DotCanvas, DrawsTheTableOfLinesAsDotsBrailleCellsAndLookAlikes) {
  for (const LineCase& c : line_cases()) {
    DotCanvas canvas(4, 2);
    canvas.line(c.a, c.b, Ink::one_sided);
    EXPECT_EQ(joined(picture(canvas)), joined(c.dots)) << c.name;
    EXPECT_EQ(joined(look_alikes(canvas)), joined(c.look_alikes)) << c.name;
    // Each cell packs its 2 x 4 dots into the pattern of its braille character.
    for (int r = 0; r < 2; ++r)
      for (int col = 0; col < 4; ++col) {
        // The wanted pattern is built from the picture, not from the canvas: dot (1, 3) of cell
        // (3, 1) is row 4 * 1 + 3 = 7, column 2 * 3 + 1 = 7.
        std::uint8_t want = 0;
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 2; ++x)
            if (c.dots[static_cast<std::size_t>(4 * r + y)]
                      [static_cast<std::size_t>(2 * col + x)] == '#')
              want |= braille_dot(x, y);
        EXPECT_EQ(canvas.pattern(col, r), want) << c.name << " cell " << col << "," << r;
      }
    DotCanvas reversed(4, 2);
    // Rounding that followed the drawing direction would put the dots that lie on a half elsewhere
    // when the ends are swapped.
    reversed.line(c.b, c.a, Ink::one_sided);
    EXPECT_EQ(joined(picture(reversed)), joined(c.dots)) << c.name << " drawn from its other end";
  }
}

// The dots of a line on a canvas from the formula alone, one by one.
std::vector<std::string> reference_line(int wide, int high, DotPoint a, DotPoint b) {
  // With ends 2^34 apart the products below reach about 2^68, too much for 64 bits.
  // `__extension__` keeps the compiler from warning about the non-standard type.
  __extension__ using Wide = __int128;
  std::vector<std::string> rows(static_cast<std::size_t>(high),
                                std::string(static_cast<std::size_t>(wide), '.'));
  // The line is stepped along the axis on which it is longer, giving one dot per step without
  // gaps. Equal lengths count as x.
  const bool x_major = (a.x > b.x ? a.x - b.x : b.x - a.x) >= (a.y > b.y ? a.y - b.y : b.y - a.y);
  auto major = [&](DotPoint p) { return x_major ? p.x : p.y; };
  auto minor = [&](DotPoint p) { return x_major ? p.y : p.x; };
  // The ends are put in rising order, so `dm` is never negative. It is 0 only when both ends are
  // the same point, as the other axis is never the longer one.
  if (major(a) > major(b))
    std::swap(a, b);
  const Wide dm = Wide{major(b)} - major(a);
  const Wide dn = Wide{minor(b)} - minor(a);
  const int limit = x_major ? wide : high;
  // Only positions on the canvas are visited, so a line of 2^34 dots costs no more than a short
  // one.
  for (std::int64_t m = 0; m < limit; ++m) {
    if (m < major(a) || m > major(b))
      continue;
    Wide n = minor(a);
    if (dm != 0) {
      // This is the offset dn * (m - major(a)) / dm plus one half, over the common denominator 2 *
      // dm. Rounding it down gives the nearest dot, with halves going to the larger value.
      const Wide num = 2 * dn * (Wide{m} - major(a)) + dm;
      Wide q = num / (2 * dm);
      // Integer division cuts towards zero, so a negative quotient with a remainder must go one
      // lower. With dn = -3, dm = 7 and 3 steps, num is -11 and -11 / 14 gives 0; the correction
      // makes it -1, the nearest to -1.29.
      if (num % (2 * dm) != 0 && num < 0)
        --q;
      n += q;
    }
    const Wide x = x_major ? Wide{m} : n;
    const Wide y = x_major ? n : Wide{m};
    if (x >= 0 && x < wide && y >= 0 && y < high)
      rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '#';
  }
  return rows;
}

// The canvas of 10 x 3 cells has 20 x 12 dots, and adding 10 and 6 centres the random ends on it.
// At reach 12 x runs from -2 to 22, so many lines cross an edge. The fixed seed repeats the same
// lines from run to run, and the first mismatch stops the test with its ends printed.
TEST(DotCanvas, ClippedLinesHaveTheDotsOfTheWholeLineThatFallOnTheCanvas) {
  std::mt19937_64 random(21);
  // Endpoints near the canvas, a screen or two away, and at the ends of a 32-bit map.
  const std::int64_t reaches[] = {12, 200, std::int64_t{1} << 20, k_big};
  for (int i = 0; i < 4000; ++i) {
    const std::int64_t reach = reaches[i % 4];
    std::uniform_int_distribution<std::int64_t> coordinate(-reach, reach);
    const DotPoint a{coordinate(random) + 10, coordinate(random) + 6};
    const DotPoint b{coordinate(random) + 10, coordinate(random) + 6};
    DotCanvas canvas(10, 3);
    canvas.line(a, b, Ink::two_sided);
    ASSERT_EQ(joined(picture(canvas)), joined(reference_line(20, 12, a, b)))
        << "line (" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
  }
}

// Dots with x of 0 or 1 fall in the left cell, 2 or 3 in the right. In each cell the winning ink
// is neither the first nor the last drawn, so a canvas that kept the first or the latest ink would
// fail.
TEST(DotCanvas, ACellTakesTheColourOfItsHighestInk) {
  DotCanvas canvas(2, 1);
  canvas.dot({0, 0}, Ink::two_sided);
  canvas.dot({1, 1}, Ink::one_sided);
  canvas.dot({0, 3}, Ink::sprite);
  canvas.dot({2, 0}, Ink::sprite);
  canvas.line({3, 0}, {3, 3}, Ink::selected);
  canvas.dot({2, 3}, Ink::one_sided);
  EXPECT_EQ(canvas.ink(0, 0), Ink::one_sided);
  EXPECT_EQ(canvas.ink(1, 0), Ink::selected);
  // Clearing must reset both the ink and the dots, so one cell is checked for each.
  canvas.clear();
  EXPECT_EQ(canvas.ink(0, 0), Ink::none);
  EXPECT_EQ(canvas.pattern(1, 0), 0);
}

}  // namespace
}  // namespace quarrix
