#pragma once

#include <cstdint>
#include <vector>

namespace quarrix {

// A point in dot space: x to the right, y downwards; the canvas holds 0..dots-1 and a
// point may lie far outside it (a whole 32-bit map seen at one map unit per dot).
struct DotPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const DotPoint&) const = default;
};

// Lines and dots whose coordinates lie beyond this are not drawn (the plan's own points
// stay within 2^34).
constexpr std::int64_t k_max_dot_coordinate = std::int64_t{1} << 40;

// What a dot shows. A cell has one colour: the highest ink among its dots.
enum class Ink : std::uint8_t { none, sprite, two_sided, one_sided, selected };

// Braille cells of 2 x 4 dots, `cols` x `rows` of them.
class DotCanvas {
 public:
  DotCanvas(int cols, int rows);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  int dots_wide() const { return cols_ * 2; }
  int dots_high() const { return rows_ * 4; }

  void clear();
  // Dots outside the canvas are left out.
  void dot(DotPoint p, Ink ink);
  // Every dot of the line from a to b that lies on the canvas: one dot per step along
  // the longer axis, the other coordinate rounded to the nearest dot (halves upwards),
  // the same dots whichever end comes first.
  void line(DotPoint a, DotPoint b, Ink ink);

  bool has_dot(int x, int y) const;
  // Cells count from 0.
  std::uint8_t pattern(int col, int row) const { return patterns_[index(col, row)]; }
  Ink ink(int col, int row) const { return inks_[index(col, row)]; }

 private:
  std::size_t index(int col, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(col);
  }
  void set(std::int64_t x, std::int64_t y, Ink ink);

  int cols_;
  int rows_;
  std::vector<std::uint8_t> patterns_;
  std::vector<Ink> inks_;
};

}  // namespace quarrix
