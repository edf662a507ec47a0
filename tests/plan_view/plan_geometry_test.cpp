/*
 * Checks the arithmetic of the plan view without any console: map units to dots, choice of scale,
 * panning, zooming, distance to a segment and ray crossings. Views come from screen_view and are
 * changed in place by the function under test, while to_dots is the yardstick for whether a fit is
 * right. Coordinates are 32-bit values carried in 64 bits, and the ends of that range are used to
 * expose overflow.
 */
#include "plan_view/plan_geometry.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace quarrix {
namespace {

constexpr std::int64_t k_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t k_max = std::numeric_limits<std::int32_t>::max();

PlanView screen_view(std::int64_t x = 0, std::int64_t y = 0, int shift = 0) {
  PlanView v;
  v.centre_x = x;
  v.centre_y = y;
  v.scale_shift = shift;
  v.dots_wide = 160;
  v.dots_high = 92;
  return v;
}

// The scale must divide rounding down, not toward zero, or at shift 2 the centre dot would collect
// the 7 units from -3 to 3 instead of 4. So y = -5 gives -2 and dot 44, while y = -1 gives dot 45.
TEST(PlanView, EveryMapUnitOfADotsSpanLandsOnThatDot) {
  struct Case {
    int shift;
    std::int64_t x, y;
    DotPoint dot;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, {80, 46}},
      {0, -1, 1, {79, 47}},
      {2, 3, 3, {80, 46}},
      {2, 4, -1, {81, 45}},
      {2, -4, -5, {79, 44}},
      {26, k_min, k_max, {48, 77}},
      {0, k_max, k_min, {80 + k_max, 46 + k_min}},
  };
  for (const Case& c : cases) {
    const PlanView v = screen_view(0, 0, c.shift);
    EXPECT_EQ(v.to_dots(c.x, c.y), c.dot) << c.x << ", " << c.y << " at 2^" << c.shift;
  }
}

// Two opposite corners are enough because to_dots keeps the order of coordinates. The free dot on
// each side leaves 1 to 158 across and 1 to 90 down.
bool inside_with_margin(const PlanView& v, const MapBox& b) {
  const DotPoint lo = v.to_dots(b.min_x, b.min_y);
  const DotPoint hi = v.to_dots(b.max_x, b.max_y);
  return lo.x >= 1 && lo.y >= 1 && hi.x <= v.dots_wide - 2 && hi.y <= v.dots_high - 2;
}

TEST(PlanView, FittingTakesTheSmallestScaleThatShowsTheWholeBox) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, std::int64_t>> points;
    int shift;
  };
  // A box of 156 by 88 has its centre at (78, 44), so its far corner lands on (158, 90), the last
  // dot allowed; a width of 157 would reach 159 and needs shift 1.
  const std::vector<Case> cases = {
      {"a room of 1024 units", {{-2048, -512}, {-1024, 512}}, 4},
      {"a wide row of rooms", {{-2048, -512}, {2048, 512}}, 5},
      {"a box just fitting at one unit per dot", {{0, 0}, {156, 88}}, 0},
      {"one unit more", {{0, 0}, {157, 88}}, 1},
      {"a single point", {{7, 7}}, 0},
      {"the whole 32-bit range", {{k_min, k_min}, {k_max, k_max}}, 26},
  };
  for (const Case& c : cases) {
    MapBox box;
    for (const auto& [x, y] : c.points)
      box.add(x, y);
    PlanView v = screen_view();
    fit_view(v, box);
    EXPECT_EQ(v.scale_shift, c.shift) << c.name;
    EXPECT_TRUE(inside_with_margin(v, box)) << c.name;
    if (v.scale_shift > 0) {
      PlanView closer = v;
      --closer.scale_shift;
      EXPECT_FALSE(inside_with_margin(closer, box)) << c.name << ": a smaller scale fits";
    }
  }
}

// The farther side sets the scale: 900 units to the left need 57 dots at shift 4, but 113 at shift
// 3, where only 80 exist. Centred on 500, the same box fits at shift 3.
TEST(PlanView, FittingAroundAnOffCentrePointLeavesRoomOnTheFarSide) {
  MapBox box;
  box.add(0, 0);
  box.add(1000, 100);
  PlanView v = screen_view();
  fit_view(v, 900, 50, box);
  EXPECT_EQ(v.centre_x, 900);
  EXPECT_TRUE(inside_with_margin(v, box));
  PlanView centred = screen_view();
  fit_view(centred, box);
  EXPECT_GT(v.scale_shift, centred.scale_shift);
}

// A quarter screen is 40 dots across and 23 down, so 320 and 184 units at shift 3. At shift 26 a
// step far exceeds the 5 units left, and the centre must stop at the limit.
TEST(PlanView, PanningMovesAQuarterScreenAndStopsAtTheEndsOfTheMap) {
  PlanView v = screen_view(100, 100, 3);
  pan_view(v, 1, 0);
  EXPECT_EQ(v.centre_x, 100 + 40 * 8);
  pan_view(v, -1, -1);
  EXPECT_EQ(v.centre_x, 100);
  EXPECT_EQ(v.centre_y, 100 - 23 * 8);
  v = screen_view(k_max - 5, k_min + 5, 26);
  pan_view(v, 1, -1);
  EXPECT_EQ(v.centre_x, k_max);
  EXPECT_EQ(v.centre_y, k_min);
}

TEST(PlanView, ZoomStaysBetweenOneUnitAndTheWholeMapPerScreen) {
  PlanView v = screen_view(0, 0, 1);
  zoom_in(v);
  zoom_in(v);
  EXPECT_EQ(v.scale_shift, 0);
  for (int i = 0; i < 40; ++i)
    zoom_out(v);
  EXPECT_EQ(v.scale_shift, k_max_scale_shift);
  EXPECT_EQ(v.scale(), std::int64_t{1} << 26);
}

// Expected values are squared distances to the nearest point of the segment: (13, 4) is 3 and 4
// away from the end (10, 0), giving 25. The last case, (2^32 - 1)^2, is too large for a signed
// 64-bit integer.
TEST(PlanGeometry, DistanceToASegment) {
  struct Case {
    const char* name;
    std::int64_t px, py, ax, ay, bx, by;
    long double expected;
  };
  const std::vector<Case> cases = {
      {"on the segment", 5, 0, 0, 0, 10, 0, 0},
      {"beside the middle", 5, 3, 0, 0, 10, 0, 9},
      {"beyond the end", 13, 4, 0, 0, 10, 0, 25},
      {"before the start", -3, -4, 0, 0, 10, 0, 25},
      {"a slanted segment", 0, 2, 0, 0, 2, 2, 2},
      {"a segment of no length", 3, 4, 0, 0, 0, 0, 25},
      {"across the whole 32-bit range", k_max, k_max, k_min, k_min, k_min, k_max,
       static_cast<long double>(k_max - k_min) * static_cast<long double>(k_max - k_min)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(distance_squared(c.px, c.py, c.ax, c.ay, c.bx, c.by), c.expected) << c.name;
}

// An odd total over both loops means inside. From (20, 50) the ray meets the room once and the
// pillar twice, 3 in all; from (50, 50) it meets each once, so the point is outside.
TEST(PlanGeometry, RayCrossingsFindWhatALoopEncloses) {
  // A room with a pillar: the pillar is a hole in the room.
  const std::vector<std::pair<std::int64_t, std::int64_t>> room = {
      {0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const std::vector<std::pair<std::int64_t, std::int64_t>> pillar = {
      {40, 40}, {40, 60}, {60, 60}, {60, 40}};
  auto crossings = [](const std::vector<std::pair<std::int64_t, std::int64_t>>& loop,
                      std::int64_t x, std::int64_t y) {
    int n = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const auto& a = loop[i];
      const auto& b = loop[(i + 1) % loop.size()];
      n += crosses_ray_right(x, y, a.first, a.second, b.first, b.second);
    }
    return n;
  };
  struct Case {
    const char* name;
    std::int64_t x, y;
    bool inside;
  };
  // Level with a corner, the ray meets an end shared by two edges. At (20, 40) the pillar must add
  // 0 or 2 crossings, since 1 would put the point outside the room.
  const std::vector<Case> cases = {
      {"in the room", 20, 50, true},         {"in the pillar", 50, 50, false},
      {"left of the room", -5, 50, false},   {"right of the room", 105, 50, false},
      {"level with a corner", 20, 40, true}, {"level with the room's top corner", -5, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ((crossings(room, c.x, c.y) + crossings(pillar, c.x, c.y)) % 2 == 1, c.inside)
        << c.name;
  // Edges at the ends of the 32-bit range do not overflow.
  EXPECT_TRUE(crosses_ray_right(0, 0, k_max, k_min, k_max, k_max));
  EXPECT_FALSE(crosses_ray_right(0, 0, k_min, k_min, k_min, k_max));
  EXPECT_TRUE(crosses_ray_right(k_min, 0, k_max, k_max, k_min + 1, k_min));
}

}  // namespace
}  // namespace quarrix
