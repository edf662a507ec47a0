/*
 * Works out where a plan view looks and how map points lie relative to wall edges. Boxes gathered
 * from points drive the centre and scale of a PlanView, and both panning and fitting clamp the
 * centre to the 32-bit map range. The two edge tests at the end take raw map coordinates,
 * independent of any view, and widen differences to 128 bits before multiplying them.
 */
#include "plan_view/plan_geometry.h"

#include <algorithm>

namespace quarrix {

namespace {

// Products of two coordinate differences need more than 64 bits.
__extension__ using Wide = __int128;

constexpr std::int64_t k_map_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t k_map_max = std::numeric_limits<std::int32_t>::max();

bool box_fits(const PlanView& v, const MapBox& box) {
  const DotPoint lo = v.to_dots(box.min_x, box.min_y);
  const DotPoint hi = v.to_dots(box.max_x, box.max_y);
  return lo.x >= 1 && lo.y >= 1 && hi.x <= v.dots_wide - 2 && hi.y <= v.dots_high - 2;
}

}  // namespace

void MapBox::add(std::int64_t x, std::int64_t y) {
  if (empty) {
    min_x = max_x = x;
    min_y = max_y = y;
    empty = false;
    return;
  }
  min_x = std::min(min_x, x);
  max_x = std::max(max_x, x);
  min_y = std::min(min_y, y);
  max_y = std::max(max_y, y);
}

void MapBox::add(const MapBox& other) {
  if (other.empty)
    return;
  add(other.min_x, other.min_y);
  add(other.max_x, other.max_y);
}

MapBox near_walls(const MapBox& walls) {
  if (walls.empty)
    return walls;
  // Walls spanning 0..1000 by 0..20000 get a margin of 20000 on both axes, so x runs from -20000
  // to 21000; a 1000 by 2000 box gets the minimum of 8192 instead.
  const std::int64_t margin =
      std::max({walls.max_x - walls.min_x, walls.max_y - walls.min_y, k_near_walls_minimum});
  MapBox near = walls;
  near.add(walls.min_x - margin, walls.min_y - margin);
  near.add(walls.max_x + margin, walls.max_y + margin);
  return near;
}

std::int64_t clamp_to_map(std::int64_t v) {
  return std::clamp(v, k_map_min, k_map_max);
}

void pan_view(PlanView& view, int quarters_x, int quarters_y) {
  // The step is counted in dots and then scaled, so it looks the same at every zoom: 160 dots at
  // shift 4 move 40 * 16 = 640 map units.
  view.centre_x = clamp_to_map(view.centre_x + quarters_x * (view.dots_wide / 4) * view.scale());
  view.centre_y = clamp_to_map(view.centre_y + quarters_y * (view.dots_high / 4) * view.scale());
}

void zoom_in(PlanView& view) {
  view.scale_shift = std::max(view.scale_shift - 1, 0);
}

void zoom_out(PlanView& view) {
  view.scale_shift = std::min(view.scale_shift + 1, k_max_scale_shift);
}

void fit_view(PlanView& view, std::int64_t x, std::int64_t y, const MapBox& box) {
  view.centre_x = clamp_to_map(x);
  view.centre_y = clamp_to_map(y);
  // The centre must be set before this loop, as box_fits measures from it. With 160 dots across, x
  // from -1000 to 1000 fails at shift 3 (125 + 80 = 205) and fits at shift 4 (dots 17 to 142). The
  // largest shift is kept untested when no smaller one fits.
  for (view.scale_shift = 0; view.scale_shift < k_max_scale_shift; ++view.scale_shift)
    if (box.empty || box_fits(view, box))
      return;
}

void fit_view(PlanView& view, const MapBox& box) {
  if (box.empty) {
    fit_view(view, view.centre_x, view.centre_y, box);
    return;
  }
  // Floor of the middle, so that odd spans round the same way on both axes.
  fit_view(view, (box.min_x + box.max_x) >> 1, (box.min_y + box.max_y) >> 1, box);
}

long double distance_squared(std::int64_t px,
                             std::int64_t py,
                             std::int64_t ax,
                             std::int64_t ay,
                             std::int64_t bx,
                             std::int64_t by) {
  const Wide dx = Wide{bx} - ax;
  const Wide dy = Wide{by} - ay;
  const Wide qx = Wide{px} - ax;
  const Wide qy = Wide{py} - ay;
  const Wide along = qx * dx + qy * dy;
  const Wide length = dx * dx + dy * dy;
  // Catches a segment of no length before the division below, and points whose nearest place is
  // the end a.
  if (length == 0 || along <= 0)
    return static_cast<long double>(qx * qx + qy * qy);
  if (along >= length) {
    const Wide rx = Wide{px} - bx;
    const Wide ry = Wide{py} - by;
    return static_cast<long double>(rx * rx + ry * ry);
  }
  // The cross product's square over the length's square, without overflowing it.
  const auto cross = static_cast<long double>(qx * dy - qy * dx);
  return cross * cross / static_cast<long double>(length);
}

bool crosses_ray_right(std::int64_t px,
                       std::int64_t py,
                       std::int64_t ax,
                       std::int64_t ay,
                       std::int64_t bx,
                       std::int64_t by) {
  // Both ends on one side of the ray, or a level edge, cannot cross. An end exactly at py counts
  // with the smaller y values, and past this test by differs from ay.
  if ((ay > py) == (by > py))
    return false;
  // The crossing's x lies right of p: (px - ax)(by - ay) < (py - ay)(bx - ax), the
  // inequality turned round when the edge runs upwards.
  const Wide lhs = (Wide{px} - ax) * (Wide{by} - ay);
  const Wide rhs = (Wide{py} - ay) * (Wide{bx} - ax);
  return by > ay ? lhs < rhs : lhs > rhs;
}

}  // namespace quarrix
