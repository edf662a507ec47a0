#pragma once

#include <cstdint>
#include <limits>

#include "plan_view/dot_canvas.h"

namespace quarrix {

// The smallest rectangle holding the points added to it, in map units.
struct MapBox {
  bool empty = true;
  std::int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;

  void add(std::int64_t x, std::int64_t y);
  void add(const MapBox& other);
  bool contains(std::int64_t x, std::int64_t y) const {
    return !empty && x >= min_x && x <= max_x && y >= min_y && y <= max_y;
  }
};

// What counts as near a map's walls: their box grown on every side by its larger side,
// and by at least a few rooms' width. Map makers park spare sprites far beyond it.
constexpr std::int64_t k_near_walls_minimum = 8192;
MapBox near_walls(const MapBox& walls);

// One dot spans 2^scale_shift map units; a whole 32-bit map fits at the largest.
constexpr int k_max_scale_shift = 26;

// Which map point lies on the canvas's centre dot, and how large a dot is. Map x grows
// to the right and map y downwards, as on the canvas.
struct PlanView {
  std::int64_t centre_x = 0;  // map units, kept within the 32-bit range
  std::int64_t centre_y = 0;
  int scale_shift = 0;
  int dots_wide = 0;
  int dots_high = 0;

  std::int64_t scale() const { return std::int64_t{1} << scale_shift; }
  DotPoint centre_dot() const { return {dots_wide / 2, dots_high / 2}; }
  // The dot holding a map point; every map unit of a dot's span lands on that dot.
  DotPoint to_dots(std::int64_t x, std::int64_t y) const {
    const DotPoint c = centre_dot();
    return {((x - centre_x) >> scale_shift) + c.x, ((y - centre_y) >> scale_shift) + c.y};
  }
  bool operator==(const PlanView&) const = default;
};

// Keeps a coordinate within the range of a map's 32-bit fields.
std::int64_t clamp_to_map(std::int64_t v);

// Moves the centre by quarters of the canvas (right and down positive).
void pan_view(PlanView& view, int quarters_x, int quarters_y);
void zoom_in(PlanView& view);
void zoom_out(PlanView& view);
// Centres the view on (x, y) at the smallest scale at which the whole box lies inside
// the canvas with a dot to spare on every side.
void fit_view(PlanView& view, std::int64_t x, std::int64_t y, const MapBox& box);
// Centres the view on the box's middle, fitting it.
void fit_view(PlanView& view, const MapBox& box);

// Squared distance from a point to the segment from a to b (a point when a == b).
long double distance_squared(std::int64_t px,
                             std::int64_t py,
                             std::int64_t ax,
                             std::int64_t ay,
                             std::int64_t bx,
                             std::int64_t by);
// Whether the edge from a to b crosses the ray from p to the right: an odd count of
// crossings over a sector's walls puts p inside it. Edges count half-open in y, so a
// ray through a corner counts once.
bool crosses_ray_right(std::int64_t px,
                       std::int64_t py,
                       std::int64_t ax,
                       std::int64_t ay,
                       std::int64_t bx,
                       std::int64_t by);

}  // namespace quarrix
