/*
 * Checks a map front to back (header, sectors, walls, sprites) and lists what does not fit
 * together. Check::run drives it, and each stage leans on the one before: check_sectors sets
 * span_valid_, cover_ and owner_, check_walls tests the links and sets point2_outside_, and
 * check_loops uses these to mark the sectors that are sound_, against which the start and the
 * sprites are then tested. Problems go into a list as they are found and do not count as failure;
 * only a failed read does. result() sorts and counts the list after the run.
 */
#include <algorithm>

#include "document/map_check_parts.h"

namespace quarrix::check_detail {

// Tests that `count` records of `size` bytes at `offset` fit in the file, together with the 2-byte
// count behind them when next_entry is not 0. After false the caller must stop or, as
// check_sprites does, read only the whole records. For 10 sectors of 40 bytes at offset 22, end is
// 422 and needed is 424: a file of 100 bytes gives records_cut with (100 - 22) / 40 = 1 whole
// record, one of 423 bytes gives count_cut for the next entry.
bool Check::holds_records(int entry,
                          std::int64_t offset,
                          std::int64_t count,
                          int size,
                          int next_entry) {
  const std::int64_t end = offset + count * size;
  const std::int64_t needed = next_entry != 0 ? end + 2 : end;
  if (size_ < end) {
    const std::int64_t whole = size_ <= offset ? 0 : (size_ - offset) / size;
    header_error(CheckRule::records_cut, entry, {count, whole, size_, needed});
    return false;
  }
  if (size_ < needed) {
    header_error(CheckRule::count_cut, next_entry, {size_, needed});
    return false;
  }
  return true;
}

// Returns false only when the reader yields no bytes, so that check_source can tell a failed read
// from a bad map. A map too broken to go on returns true with its problem listed. Each
// holds_records call must stay ahead of the reads it covers, because the counts come from the file
// itself.
bool Check::run() {
  if (size_ < k_header_size) {
    file_problem(CheckSeverity::error, CheckRule::short_for_header, {size_});
    return true;
  }
  const std::uint8_t* h = reader_.at(0, k_header_size);
  if (h == nullptr)
    return false;
  version_ = unsigned_at(h, 4);
  // The limits depend on the version; for an unknown one nothing further is read, and this error
  // is the only problem listed.
  if (!map_limits(version_, limits_)) {
    header_error(CheckRule::wrong_version, k_mapversion, {version_});
    return true;
  }
  start_ = {signed_at(h + 4, 4), signed_at(h + 8, 4)};
  cursectnum_ = unsigned_at(h + 18, 2);
  sector_count_ = unsigned_at(h + 20, 2);
  // A count above the limit does not end the run: the tables are still read by the count the file
  // gives.
  check_count(k_numsectors, sector_count_, limits_.sectors);
  // Offset of the 2-byte wall count, directly behind the sector records; the first wall lies at
  // walls_at_ + 2. With 3 sectors this is 22 + 120 = 142.
  walls_at_ = k_header_size + 40 * sector_count_;
  if (!holds_records(k_numsectors, k_header_size, sector_count_, 40, k_numwalls))
    return true;
  if (!read_sectors())
    return false;
  const std::uint8_t* n = reader_.at(walls_at_, 2);
  if (n == nullptr)
    return false;
  wall_count_ = unsigned_at(n, 2);
  check_count(k_numwalls, wall_count_, limits_.walls);
  // Needs only the sector ranges and the wall count, so it runs before the wall records are known
  // to fit: range errors are listed even for a file cut within its walls.
  check_sectors();
  if (!holds_records(k_numwalls, walls_at_ + 2, wall_count_, 32, k_numsprites))
    return true;
  if (!read_walls())
    return false;
  check_walls();
  check_loops();
  // Set once check_loops has filled sound_ and bounds_, and before the two checks that test
  // positions.
  positions_known_ = true;
  check_start();
  return check_sprites();
}

bool Check::read_sectors() {
  sectors_.resize(static_cast<std::size_t>(sector_count_));
  for (std::int64_t s = 0; s < sector_count_; ++s) {
    const std::uint8_t* r = reader_.at(k_header_size + 40 * s, 4);
    if (r == nullptr)
      return false;
    sectors_[static_cast<std::size_t>(s)] = {unsigned_at(r, 2), unsigned_at(r + 2, 2)};
  }
  return true;
}

bool Check::read_walls() {
  walls_.resize(static_cast<std::size_t>(wall_count_));
  for (std::int64_t w = 0; w < wall_count_; ++w) {
    // The first 14 of the 32 bytes hold the position and the links. nextwall and nextsector are
    // read as signed, so that a stored 65535 becomes the -1 that stands for none.
    const std::uint8_t* r = reader_.at(walls_at_ + 2 + 32 * w, 14);
    if (r == nullptr)
      return false;
    walls_[static_cast<std::size_t>(w)] = {signed_at(r, 4), signed_at(r + 4, 4),
                                           static_cast<std::int32_t>(unsigned_at(r + 8, 2)),
                                           signed_at(r + 10, 2), signed_at(r + 12, 2)};
  }
  return true;
}

// Each sector's range of walls, then how the ranges share out the walls: every wall
// belongs to exactly one sector.
void Check::check_sectors() {
  const auto count = static_cast<std::size_t>(sector_count_);
  span_valid_.assign(count, false);
  bool all_valid = true;
  for (std::size_t s = 0; s < count; ++s) {
    const SectorSpan& span = sectors_[s];
    const int n = static_cast<int>(s);
    // The first test that fails gives the sector's one range error. With 20 walls, a range of 4
    // from wall 18 passes the first two tests and fails the third. Only ranges that pass all three
    // are marked valid and may be used as indices into the walls.
    if (span.count == 0)
      error(CheckRule::wallnum_zero, ObjectType::sector, n, k_wallnum, {});
    else if (span.first >= wall_count_)
      error(CheckRule::wallptr_outside, ObjectType::sector, n, k_wallptr,
            {span.first, wall_count_});
    else if (span.end() > wall_count_)
      error(CheckRule::walls_past_end, ObjectType::sector, n, k_wallnum,
            {span.count, span.first, wall_count_});
    else
      span_valid_[s] = true;
    if (!span_valid_[s])
      all_valid = false;
    else if (span.count < 3)
      warning(CheckRule::few_walls, ObjectType::sector, n, k_wallnum, {span.count});
  }

  const auto walls = static_cast<std::size_t>(wall_count_);
  // Counts the sectors over each wall without visiting every range wall by wall: +1 where a range
  // starts, -1 just after it ends, then a running sum. Ranges 0-3 and 2-5 give cover_ 1, 1, 2, 2,
  // 1, 1. The extra element takes the -1 of a range that ends at the last wall.
  std::vector<std::int32_t> change(walls + 1, 0);
  std::vector<std::int32_t> order;
  for (std::size_t s = 0; s < count; ++s)
    if (span_valid_[s]) {
      order.push_back(static_cast<std::int32_t>(s));
      ++change[static_cast<std::size_t>(sectors_[s].first)];
      --change[static_cast<std::size_t>(sectors_[s].end())];
    }
  cover_.assign(walls, 0);
  std::int32_t running = 0;
  for (std::size_t w = 0; w < walls; ++w)
    cover_[w] = running += change[w];
  // Stable, so sectors with the same first wall stay in number order and the lower number gets the
  // walls.
  std::stable_sort(order.begin(), order.end(), [this](std::int32_t a, std::int32_t b) {
    return sectors_[static_cast<std::size_t>(a)].first <
           sectors_[static_cast<std::size_t>(b)].first;
  });

  // In wall order: a range that starts before the furthest end so far overlaps; one that
  // starts after it leaves the walls between to no sector.
  owner_.assign(walls, -1);
  std::int64_t reach = 0;
  std::int32_t furthest = -1;
  struct Gap {
    std::int64_t first, last;
    std::int32_t before;  // the sector whose walls end there, or -1
    std::int32_t after;   // the sector whose walls start after it, or -1
  };
  std::vector<Gap> gaps;
  for (const std::int32_t s : order) {
    const SectorSpan& span = sectors_[static_cast<std::size_t>(s)];
    // Here reach is above 0, so a sector has already set furthest and it can be used as an index:
    // valid ranges hold at least one wall, and the first one moves reach.
    if (span.first < reach) {
      const SectorSpan& other = sectors_[static_cast<std::size_t>(furthest)];
      error(CheckRule::walls_overlap, ObjectType::sector, s, k_wallptr,
            {span.first, span.end() - 1, furthest, other.first, other.end() - 1});
    } else if (span.first > reach) {
      gaps.push_back({reach, span.first - 1, furthest, s});
    }
    // Walls below reach keep the owner they have. With ranges 0-3 and 2-5, the second sector gets
    // only walls 4 and 5; a range lying wholly inside earlier ones gets none.
    for (std::int64_t w = std::max(span.first, reach); w < span.end(); ++w)
      owner_[static_cast<std::size_t>(w)] = s;
    // A range nested in an earlier one must not pull reach back, or the walls behind it would be
    // taken for a gap.
    if (span.end() > reach) {
      reach = span.end();
      furthest = s;
    }
  }
  if (reach < wall_count_)
    gaps.push_back({reach, wall_count_ - 1, furthest, -1});
  // A sector with a broken range is most likely the one that should hold the walls
  // nobody holds: those are listed once its range is mended.
  if (!all_valid)
    return;
  for (const Gap& g : gaps) {
    // The sector before the gap is preferred, as it only needs a larger wallnum: with walls 0-3
    // and a gap 4-5, the last value is 5 + 1 - 0 = 6. A gap with no sector before it starts at
    // wall 0, so the sector after it would need wallptr 0.
    if (g.before >= 0) {
      const SectorSpan& span = sectors_[static_cast<std::size_t>(g.before)];
      error(CheckRule::walls_without_sector, ObjectType::sector, g.before, k_wallnum,
            {g.first, g.last, span.count, g.last + 1 - span.first});
    } else if (g.after >= 0) {
      const SectorSpan& span = sectors_[static_cast<std::size_t>(g.after)];
      error(CheckRule::walls_without_sector, ObjectType::sector, g.after, k_wallptr,
            {g.first, g.last, span.first, g.first});
    } else {
      header_error(CheckRule::walls_without_any, k_numsectors, {g.first, g.last});
    }
  }
}

void Check::check_walls() {
  point2_outside_.assign(static_cast<std::size_t>(sector_count_), false);
  for (std::int64_t w = 0; w < wall_count_; ++w) {
    check_point2(w);
    check_links(w);
  }
}

// -1 counts as valid here, since it means no wall; a caller must rule it out before using the
// value as an index.
bool Check::valid_wall(std::int64_t v) const {
  return v == -1 || (v >= 0 && v < wall_count_);
}

bool Check::valid_sector(std::int64_t v) const {
  return v == -1 || (v >= 0 && v < sector_count_);
}

void Check::check_point2(std::int64_t w) {
  const WallLink& l = walls_[static_cast<std::size_t>(w)];
  const int n = static_cast<int>(w);
  const std::int64_t own = sector_of(w);
  if (own >= 0) {
    const SectorSpan& span = sectors_[static_cast<std::size_t>(own)];
    // The whole range is allowed, not just the next wall, because a sector may hold several loops.
    // The flag set below keeps check_loops from following point2 out of the sector.
    if (l.point2 < span.first || l.point2 >= span.end()) {
      error(CheckRule::point2_outside, ObjectType::wall, n, k_point2,
            {l.point2, own, span.first, span.end() - 1});
      point2_outside_[static_cast<std::size_t>(own)] = true;
    }
  } else if (l.point2 >= wall_count_) {
    error(CheckRule::point2_not_a_wall, ObjectType::wall, n, k_point2, {l.point2, wall_count_});
  }
}

void Check::check_links(std::int64_t w) {
  const WallLink& l = walls_[static_cast<std::size_t>(w)];
  const int n = static_cast<int>(w);
  const bool wall_ok = valid_wall(l.nextwall);
  const bool sector_ok = valid_sector(l.nextsector);
  if (!wall_ok)
    error(CheckRule::nextwall_invalid, ObjectType::wall, n, k_nextwall, {l.nextwall, wall_count_});
  if (!sector_ok)
    error(CheckRule::nextsector_invalid, ObjectType::wall, n, k_nextsector,
          {l.nextsector, sector_count_});
  // Past this point both values are in range and at most one of them is -1. The two tests that
  // follow rely on it when they use the other value as an index.
  if (!wall_ok || !sector_ok || (l.nextwall == -1 && l.nextsector == -1))
    return;
  if (l.nextwall == -1) {
    error(CheckRule::nextwall_missing, ObjectType::wall, n, k_nextwall,
          {l.nextsector, matching_wall(w, l.nextsector)});
    return;
  }
  const std::int64_t other_sector = sector_of(l.nextwall);
  if (l.nextsector == -1) {
    error(CheckRule::nextsector_missing, ObjectType::wall, n, k_nextsector,
          {l.nextwall, other_sector});
    return;
  }
  check_other_side(w);
  if (other_sector >= 0 && other_sector != l.nextsector)
    warning(CheckRule::link_wrong_sector, ObjectType::wall, n, k_nextsector,
            {l.nextsector, l.nextwall, other_sector});
}

std::int64_t Check::matching_wall(std::int64_t w, std::int64_t sector) const {
  // The wall of that sector that runs the other way along this one.
  const auto behind = static_cast<std::size_t>(sector);
  Point a, b;
  if (!span_valid_[behind] || !end_of(w, a))
    return -1;
  const SectorSpan& span = sectors_[behind];
  // Two walls back to back run in opposite directions: for a wall from (0, 0) to (64, 0) this
  // looks for one from (64, 0) to (0, 0). If several match, the lowest number is returned.
  for (std::int64_t c = span.first; c < span.end(); ++c)
    if (start_of(c) == a && end_of(c, b) && b == start_of(w))
      return c;
  return -1;
}

void Check::check_other_side(std::int64_t w) {
  const WallLink& l = walls_[static_cast<std::size_t>(w)];
  const int n = static_cast<int>(w);
  const WallLink& other = walls_[static_cast<std::size_t>(l.nextwall)];
  // A wall behind with both nextwall and nextsector at -1 has no error of its own, so the missing
  // way back is reported from this side.
  if (other.nextwall != w) {
    // That wall's own error, listed there, says it already: a nextwall that is no
    // wall, or a missing one.
    const bool listed = !valid_wall(other.nextwall) || !valid_sector(other.nextsector) ||
                        (other.nextwall == -1 && other.nextsector != -1);
    if (!listed)
      warning(CheckRule::link_one_sided, ObjectType::wall, n, k_nextwall,
              {l.nextwall, other.nextwall});
    return;
  }
  if (w > l.nextwall)
    return;  // the pair is compared once, from its lower wall
  Point this_start = start_of(w), this_end, that_start = start_of(l.nextwall), that_end;
  if (!end_of(w, this_end) || !end_of(l.nextwall, that_end))
    return;
  // Only one mismatch is given per pair, and the value after the wall number tells which: 0 when
  // this wall's end is off, 1 when its start is.
  if (this_end != that_start)
    warning(CheckRule::sides_apart, ObjectType::wall, n, k_nextwall,
            {l.nextwall, 0, this_end.x, this_end.y, that_start.x, that_start.y});
  else if (that_end != this_start)
    warning(CheckRule::sides_apart, ObjectType::wall, n, k_nextwall,
            {l.nextwall, 1, this_start.x, this_start.y, that_end.x, that_end.y});
}

// Following point2 from each wall of a sector must come back to that wall. A sector
// whose ranges and point2 values are all right, and whose loops close, is sound:
// positions can be tested against it.
void Check::check_loops() {
  const auto count = static_cast<std::size_t>(sector_count_);
  // Running count of walls held by more than one sector. Equal values at a range's two ends mean
  // that it shares none, which answers the question for a whole sector in one comparison.
  std::vector<std::int32_t> shared(static_cast<std::size_t>(wall_count_) + 1, 0);
  for (std::size_t w = 0; w < cover_.size(); ++w)
    shared[w + 1] = shared[w] + (cover_[w] > 1 ? 1 : 0);
  std::vector<std::int32_t> loop_of(static_cast<std::size_t>(wall_count_), -1);
  sound_.assign(count, false);
  bounds_.assign(count, {0, 0, 0, 0});
  bands_.assign(count, Bands{});
  for (std::size_t s = 0; s < count; ++s) {
    const SectorSpan& span = sectors_[s];
    // A shared wall had its point2 tested against one owner's range only, so for any other sector
    // it could lead outside. The walk below needs every point2 to stay within the span.
    if (!span_valid_[s] || point2_outside_[s] ||
        shared[static_cast<std::size_t>(span.end())] !=
            shared[static_cast<std::size_t>(span.first)])
      continue;
    bool closed = true;
    // Starts a loop at each wall not yet reached, so outer and inner loops are all walked. It ends
    // at the first loop that fails, which gives at most one such error per sector.
    for (std::int64_t first = span.first; first < span.end() && closed; ++first) {
      if (loop_of[static_cast<std::size_t>(first)] >= 0)
        continue;
      loop_of[static_cast<std::size_t>(first)] = static_cast<std::int32_t>(first);
      for (std::int64_t at = first;;) {
        const std::int64_t next = walls_[static_cast<std::size_t>(at)].point2;
        if (next == first)
          break;
        // Reaching a marked wall other than the start means the walk would circle forever. Take
        // walls 10-15 with point2 11, 12, 10, 14, 15, 14: the loop from 10 closes, the one from 13
        // comes to 14 again at wall 15, and unreached_wall gives 13.
        if (loop_of[static_cast<std::size_t>(next)] >= 0) {
          error(CheckRule::loop_not_closed, ObjectType::wall, static_cast<int>(at), k_point2,
                {next, first, unreached_wall(span, at)});
          closed = false;
          break;
        }
        loop_of[static_cast<std::size_t>(next)] = static_cast<std::int32_t>(first);
        at = next;
      }
    }
    if (!closed)
      continue;
    sound_[s] = true;
    auto& box = bounds_[s];
    // Order is lowest x, lowest y, highest x, highest y. Starting from the first wall rather than
    // from 0 keeps the origin out of the box.
    box = {walls_[static_cast<std::size_t>(span.first)].x,
           walls_[static_cast<std::size_t>(span.first)].y,
           walls_[static_cast<std::size_t>(span.first)].x,
           walls_[static_cast<std::size_t>(span.first)].y};
    for (std::int64_t w = span.first; w < span.end(); ++w) {
      const WallLink& l = walls_[static_cast<std::size_t>(w)];
      box[0] = std::min<std::int64_t>(box[0], l.x);
      box[1] = std::min<std::int64_t>(box[1], l.y);
      box[2] = std::max<std::int64_t>(box[2], l.x);
      box[3] = std::max<std::int64_t>(box[3], l.y);
    }
  }
}

// A wall of the sector that no point2 leads to (there is one when a loop does not close,
// since then another wall is led to twice): the first after `at`, else the first.
std::int64_t Check::unreached_wall(const SectorSpan& span, std::int64_t at) const {
  // Every point2 of the span must lie within it, as the difference is used as an index;
  // check_loops makes sure of that before it calls.
  std::vector<bool> reached(static_cast<std::size_t>(span.count), false);
  for (std::int64_t w = span.first; w < span.end(); ++w)
    reached[static_cast<std::size_t>(walls_[static_cast<std::size_t>(w)].point2 - span.first)] =
        true;
  std::int64_t first_found = -1;
  for (std::int64_t w = span.first; w < span.end(); ++w) {
    if (reached[static_cast<std::size_t>(w - span.first)])
      continue;
    if (w > at)
      return w;
    if (first_found < 0)
      first_found = w;
  }
  return first_found;
}

// Even-odd rule over every wall of the sector, so that the holes of inner loops are
// outside; a point on a wall counts as inside. A sector of many walls is cut into
// horizontal bands first, each listing the walls that reach into it, so that a point
// is tested against the walls of its band only.

void Check::check_start() {
  if (cursectnum_ == k_no_sector)
    return;
  // This range test has to come first, since the next one uses the number as an index. A sector
  // that is not sound gets no position warning: its own errors are already listed.
  if (cursectnum_ >= sector_count_)
    header_warning(CheckRule::cursectnum_invalid, k_cursectnum,
                   {cursectnum_, sector_count_, sector_at(start_)});
  else if (sound_[static_cast<std::size_t>(cursectnum_)] && !inside(cursectnum_, start_))
    header_warning(CheckRule::start_outside, k_cursectnum,
                   {start_.x, start_.y, cursectnum_, sector_at(start_)});
}

bool Check::check_sprites() {
  const std::int64_t sprites_at = walls_at_ + 2 + 32 * wall_count_;
  const std::uint8_t* n = reader_.at(sprites_at, 2);
  if (n == nullptr)
    return false;
  const std::int64_t count = unsigned_at(n, 2);
  check_count(k_numsprites, count, limits_.sprites);
  // Unlike cut sectors or walls, a cut sprite table is still checked as far as it goes. If 450
  // bytes follow the count, 450 / 44 gives 10 whole sprites, however many the count claims.
  std::int64_t whole = count;
  if (!holds_records(k_numsprites, sprites_at + 2, count, 44, 0))
    whole = (size_ - sprites_at - 2) / 44;
  for (std::int64_t i = 0; i < whole; ++i) {
    const std::uint8_t* r = reader_.at(sprites_at + 2 + 44 * i, 28);
    if (r == nullptr)
      return false;
    const int k = static_cast<int>(i);
    const Point at{signed_at(r, 4), signed_at(r + 4, 4)};
    const std::int64_t sectnum = unsigned_at(r + 24, 2);
    const std::int64_t statnum = signed_at(r + 26, 2);
    if (sectnum >= sector_count_)
      error(CheckRule::sectnum_invalid, ObjectType::sprite, k, k_sectnum, {sectnum, sector_count_});
    else if (sound_[static_cast<std::size_t>(sectnum)] && !inside(sectnum, at))
      warning(CheckRule::sprite_outside, ObjectType::sprite, k, k_sectnum,
              {at.x, at.y, sectnum, sector_at(at)});
    if (statnum < 0 || statnum > k_highest_statnum)
      error(CheckRule::statnum_invalid, ObjectType::sprite, k, k_statnum, {statnum});
  }
  // Uses the stated count, not the whole records found, so a cut file never reports bytes after
  // its sprites.
  const std::int64_t end = sprites_at + 2 + 44 * count;
  if (size_ > end)
    file_problem(CheckSeverity::information, CheckRule::bytes_after_sprites, {size_ - end});
  return true;
}

// Moves the problem list out of the object, hence callable on an rvalue only; it is the last use
// of a Check.
MapCheck Check::result() && {
  MapCheck out;
  out.problems = std::move(problems_);
  // The order of the enumerators in CheckSeverity and CheckPlace is the order of the list, so
  // reordering them changes the output. Problems equal in all five keys stay in the order they
  // were found.
  std::stable_sort(out.problems.begin(), out.problems.end(),
                   [](const CheckProblem& a, const CheckProblem& b) {
                     if (a.severity != b.severity)
                       return a.severity < b.severity;
                     if (a.place != b.place)
                       return a.place < b.place;
                     if (a.type != b.type)
                       return a.type < b.type;
                     if (a.object != b.object)
                       return a.object < b.object;
                     return a.field < b.field;
                   });
  for (const CheckProblem& p : out.problems) {
    if (p.severity == CheckSeverity::error)
      ++out.errors;
    else if (p.severity == CheckSeverity::warning)
      ++out.warnings;
    else
      ++out.informations;
  }
  return out;
}

}  // namespace quarrix::check_detail
