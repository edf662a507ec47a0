/*
 * Finds out which sector holds a position. sector_at tries the sound sectors in number order and
 * asks inside, which rejects by bounding box and then counts wall crossings. For sectors of many
 * walls, bands_of sorts the walls into horizontal bands once and keeps them, so that later
 * positions test only one band.
 */
#include <algorithm>

#include "document/map_check_parts.h"

namespace quarrix::check_detail {

// A point on a wall counts as inside. Elsewhere each wall crossed on the side of larger x flips
// `in`, and an odd number means inside.
bool Check::inside(std::int64_t sector, Point p) {
  const auto& box = bounds_[static_cast<std::size_t>(sector)];
  if (p.x < box[0] || p.y < box[1] || p.x > box[2] || p.y > box[3])
    return false;
  bool in = false;
  const auto crosses = [&](std::int64_t w) {
    const Point a = start_of(w);
    Point b{};
    end_of(w, b);
    // Coordinate differences can need 33 bits, so a product may not fit in 64. For p (5,5) and a
    // wall from (10,0) to (10,10) this is 50: the wall goes up in y and lies at larger x, so it
    // flips.
    const Wide cross = Wide{b.x - a.x} * (p.y - a.y) - Wide{p.x - a.x} * (b.y - a.y);
    if (cross == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
        p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y))
      return true;
    // The one-sided comparison gives a corner at exactly p's height to one side only, so it is not
    // counted twice where a loop passes through, and level walls never flip.
    if ((a.y > p.y) != (b.y > p.y) && ((b.y > a.y) ? cross > 0 : cross < 0))
      in = !in;
    return false;
  };
  const SectorSpan& span = sectors_[static_cast<std::size_t>(sector)];
  if (span.count <= k_band_walls) {
    for (std::int64_t w = span.first; w < span.end(); ++w)
      if (crosses(w))
        return true;
    return in;
  }
  const Bands& bands = bands_of(sector);
  // The box test above keeps this index within the bands.
  const auto band = static_cast<std::size_t>((p.y - bands.top) / bands.height);
  for (auto i = bands.first[band]; i < bands.first[band + 1]; ++i)
    if (crosses(bands.walls[static_cast<std::size_t>(i)]))
      return true;
  return in;
}

const Check::Bands& Check::bands_of(std::int64_t sector) {
  Bands& bands = bands_[static_cast<std::size_t>(sector)];
  if (!bands.first.empty())
    return bands;
  const SectorSpan& span = sectors_[static_cast<std::size_t>(sector)];
  const auto& box = bounds_[static_cast<std::size_t>(sector)];
  const std::int64_t depth = box[3] - box[1] + 1;
  // About four walls to a band, fewer bands where walls reach across many of them.
  std::int64_t count = std::min<std::int64_t>({k_most_bands, span.count / 4, depth});
  const auto reach = [&](std::int64_t w, std::int64_t height, std::int64_t& from,
                         std::int64_t& to) {
    Point a = start_of(w), b{};
    end_of(w, b);
    from = (std::min(a.y, b.y) - box[1]) / height;
    to = (std::max(a.y, b.y) - box[1]) / height;
  };
  // Halves the number of bands until the entries fit, at most 8 per wall on average. One band
  // always ends it, with each wall entered once.
  for (;; count = (count + 1) / 2) {
    // Rounded up so that the bands cover the whole depth: 1000 in 25 bands gives 40.
    const std::int64_t height = (depth + count - 1) / count;
    std::int64_t entries = 0, from = 0, to = 0;
    for (std::int64_t w = span.first; w < span.end(); ++w) {
      reach(w, height, from, to);
      entries += to - from + 1;
    }
    if (count == 1 || entries <= k_band_entries_per_wall * span.count) {
      bands.top = box[1];
      bands.height = height;
      bands.first.assign(static_cast<std::size_t>(count) + 1, 0);
      bands.walls.resize(static_cast<std::size_t>(entries));
      break;
    }
  }
  std::int64_t from = 0, to = 0;
  for (std::int64_t w = span.first; w < span.end(); ++w) {
    reach(w, bands.height, from, to);
    // Counts go one place up, so the sums below turn 2, 1, 3 into the starts 0, 2, 3 and the end
    // 6.
    for (std::int64_t b = from; b <= to; ++b)
      ++bands.first[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t b = 1; b < bands.first.size(); ++b)
    bands.first[b] += bands.first[b - 1];
  // The filling moves these copies along; `first` must keep the starts.
  std::vector<std::int32_t> next(bands.first.begin(), bands.first.end() - 1);
  for (std::int64_t w = span.first; w < span.end(); ++w) {
    reach(w, bands.height, from, to);
    for (std::int64_t b = from; b <= to; ++b)
      bands.walls[static_cast<std::size_t>(next[static_cast<std::size_t>(b)]++)] =
          static_cast<std::int32_t>(w);
  }
  return bands;
}

// Looked up for the first few thousand positions outside their sectors only: each look
// may pass every sector.
std::int64_t Check::sector_at(Point p) {
  if (lookups_left_ == 0)
    return k_not_looked_up;
  --lookups_left_;
  for (std::int64_t s = 0; s < sector_count_; ++s)
    if (sound_[static_cast<std::size_t>(s)] && inside(s, p))
      return s;
  return -1;
}

}  // namespace quarrix::check_detail
