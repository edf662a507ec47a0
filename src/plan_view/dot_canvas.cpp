/*
 * Draws dots and straight lines into a grid of Braille cells, each holding a dot pattern and one
 * ink. A line is first checked against the coordinate limit and the canvas, then its ends are
 * ordered along the longer axis and walk steps over the part inside the canvas. The final write
 * does no bounds check, so the callers clip before it.
 */
#include "plan_view/dot_canvas.h"

#include <algorithm>
#include <utility>

#include "console/braille.h"

namespace quarrix {

namespace {

// Products of two dot coordinates need more than 64 bits.
__extension__ using Wide = __int128;

bool drawable(DotPoint p) {
  return p.x >= -k_max_dot_coordinate && p.x <= k_max_dot_coordinate &&
         p.y >= -k_max_dot_coordinate && p.y <= k_max_dot_coordinate;
}

// Floor of a / b for b > 0.
Wide floor_div(Wide a, Wide b) {
  // Division truncates towards zero, so a negative inexact quotient needs one less: -7 / 4 gives
  // -1, its floor is -2.
  Wide q = a / b;
  if (a % b != 0 && a < 0)
    --q;
  return q;
}

// Steps along the major axis from `from` to `to` (from.major <= to.major), visiting the
// part inside [0, major_limit) and calling put(major, minor) for each step.
template <class Put>
void walk(std::int64_t from_major,
          std::int64_t from_minor,
          std::int64_t to_major,
          std::int64_t to_minor,
          std::int64_t major_limit,
          std::int64_t minor_limit,
          Put put) {
  const Wide d_major = Wide{to_major} - from_major;
  const Wide d_minor = Wide{to_minor} - from_minor;
  // Starting at the first step inside the canvas keeps the work bounded by its size, however long
  // the line is.
  const std::int64_t first = std::max<std::int64_t>(from_major, 0);
  const std::int64_t last = std::min<std::int64_t>(to_major, major_limit - 1);
  if (first > last)
    return;
  // With the longer axis as major, this means both ends are the same dot; dividing by den would
  // fail.
  if (d_major == 0) {
    if (from_minor >= 0 && from_minor < minor_limit)
      put(from_major, from_minor);
    return;
  }
  // minor(m) = from_minor + floor((2 d_minor (m - from_major) + d_major) / (2 d_major)),
  // kept as a quotient and a remainder from the first step on.
  const Wide den = 2 * d_major;
  const Wide step = 2 * d_minor;
  // From (0, 0) to (4, 1), den is 8, step 2 and num 4. The remainder reaches 8 at major 2, so the
  // minors are 0, 0, 1, 1, 1.
  const Wide num = step * (Wide{first} - from_major) + d_major;
  Wide q = floor_div(num, den);
  Wide r = num - q * den;
  for (std::int64_t m = first; m <= last; ++m) {
    const Wide minor = Wide{from_minor} + q;
    if (minor >= 0 && minor < minor_limit)
      put(m, static_cast<std::int64_t>(minor));
    else if ((d_minor > 0 && minor >= minor_limit) || (d_minor < 0 && minor < 0))
      return;  // gone past the canvas for good
    r += step;
    // One correction per step is enough, because the minor difference is no larger than the major
    // one and so step never exceeds den in size.
    if (r >= den) {
      r -= den;
      ++q;
    } else if (r < 0) {
      r += den;
      --q;
    }
  }
}

}  // namespace

DotCanvas::DotCanvas(int cols, int rows)
    : cols_(cols),
      rows_(rows),
      patterns_(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows)),
      inks_(patterns_.size()) {}

void DotCanvas::clear() {
  std::fill(patterns_.begin(), patterns_.end(), std::uint8_t{0});
  std::fill(inks_.begin(), inks_.end(), Ink::none);
}

// Needs a dot on the canvas. Dot (5, 6) lands in cell column 2, row 1, at place (1, 2) within it.
void DotCanvas::set(std::int64_t x, std::int64_t y, Ink ink) {
  const std::size_t i = index(static_cast<int>(x / 2), static_cast<int>(y / 4));
  patterns_[i] |= braille_dot(static_cast<int>(x % 2), static_cast<int>(y % 4));
  inks_[i] = std::max(inks_[i], ink);
}

void DotCanvas::dot(DotPoint p, Ink ink) {
  if (p.x >= 0 && p.x < dots_wide() && p.y >= 0 && p.y < dots_high())
    set(p.x, p.y, ink);
}

bool DotCanvas::has_dot(int x, int y) const {
  if (x < 0 || x >= dots_wide() || y < 0 || y >= dots_high())
    return false;
  return (patterns_[index(x / 2, y / 4)] & braille_dot(x % 2, y % 4)) != 0;
}

void DotCanvas::line(DotPoint a, DotPoint b, Ink ink) {
  // Checked before the differences below are taken, so that they cannot overflow 64 bits.
  if (!drawable(a) || !drawable(b))
    return;
  const std::int64_t w = dots_wide();
  const std::int64_t h = dots_high();
  if (std::max(a.x, b.x) < 0 || std::min(a.x, b.x) >= w || std::max(a.y, b.y) < 0 ||
      std::min(a.y, b.y) >= h)
    return;
  const std::int64_t dx = b.x > a.x ? b.x - a.x : a.x - b.x;
  const std::int64_t dy = b.y > a.y ? b.y - a.y : a.y - b.y;
  if (dx >= dy) {
    if (a.x > b.x)
      std::swap(a, b);
    walk(a.x, a.y, b.x, b.y, w, h, [&](std::int64_t x, std::int64_t y) { set(x, y, ink); });
  } else {
    if (a.y > b.y)
      std::swap(a, b);
    // Here y is the major axis, so coordinates and limits go in swapped and the lambda takes y
    // first.
    walk(a.y, a.x, b.y, b.x, h, w, [&](std::int64_t y, std::int64_t x) { set(x, y, ink); });
  }
}

}  // namespace quarrix
