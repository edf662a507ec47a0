// Planning the mends: which values the map's own geometry determines. The rules:
//  - point2: where the check suggests one wall for a loop that does not close, that wall,
//    when then every wall of the sector lies on a closed loop and is led to once;
//  - links: a wall whose link is one-sided, out of range, half -1, or names a wall that
//    does not run along it, is linked with the one wall of another sector that runs along
//    it in reverse (when that wall has no other such wall either), or made white when no
//    wall runs along it; a right link whose nextsector is not the sector of its nextwall
//    takes that sector;
//  - sprites and the start: the sector whose loops hold the position, of several the one
//    whose floor and ceiling hold its z; the start of an out-of-range cursectnum that no
//    sector holds becomes 65535.
// The whole plan is checked once more: a plan that would bring up a problem the map did
// not have, or leave one it mends, is narrowed step by step (the steps that touched what
// went wrong go), then planned again without the point2 mends, and at last given up.
#include <algorithm>
#include <cmath>
#include <memory>

#include "document/map_check_parts.h"
#include "document/map_mend.h"

namespace quarrix::check_detail {

namespace {

constexpr std::int64_t k_no_sector_value = 65535;
// How often a plan that does not hold up is narrowed before it is given up.
constexpr int k_narrowing_rounds = 16;

struct Patch {
  std::int64_t offset;
  int width;
  std::int32_t value;
};

// Sets the bytes of `p` that fall in the `size` bytes at `data`, which hold the map's
// bytes from `offset`.
void set_patch(const Patch& p, std::int64_t offset, std::uint8_t* data, std::size_t size) {
  const std::int64_t end = offset + static_cast<std::int64_t>(size);
  for (int i = 0; i < p.width; ++i) {
    const std::int64_t at = p.offset + i;
    if (at >= offset && at < end)
      data[at - offset] =
          static_cast<std::uint8_t>((static_cast<std::uint32_t>(p.value) >> (8 * i)) & 0xFF);
  }
}

// The map as `base` holds it, its first 22 bytes from `true_header` when given, with the
// values of a plan set.
class MendedSource : public Source {
 public:
  MendedSource(Source& base,
               const std::array<std::uint8_t, k_header_size>* true_header,
               std::vector<Patch> patches)
      : base_(base), true_header_(true_header), patches_(std::move(patches)) {
    std::sort(patches_.begin(), patches_.end(),
              [](const Patch& a, const Patch& b) { return a.offset < b.offset; });
  }
  std::int64_t size() override { return base_.size(); }
  std::size_t read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) override {
    const std::size_t n = base_.read(offset, buffer, count);
    const std::int64_t end = offset + static_cast<std::int64_t>(n);
    if (true_header_ != nullptr)
      for (std::int64_t at = offset; at < std::min<std::int64_t>(end, k_header_size); ++at)
        buffer[at - offset] = (*true_header_)[static_cast<std::size_t>(at)];
    auto p = std::lower_bound(patches_.begin(), patches_.end(), offset - 4,
                              [](const Patch& a, std::int64_t v) { return a.offset < v; });
    for (; p != patches_.end() && p->offset < end; ++p)
      set_patch(*p, offset, buffer, n);
    return n;
  }
  int error() const override { return base_.error(); }

 private:
  Source& base_;
  const std::array<std::uint8_t, k_header_size>* true_header_;
  std::vector<Patch> patches_;
};

// Where a value lies in the file, for a map of these counts.
Patch patch_of(const MendValue& v, std::int64_t sectors, std::int64_t walls) {
  if (v.place == CheckPlace::header)
    return {18, 2, v.new_value};  // cursectnum, the only header entry mended
  std::int64_t at = k_header_size;
  if (v.type != ObjectType::sector)
    at += 40 * sectors + 2;
  if (v.type == ObjectType::sprite)
    at += 32 * walls + 2;
  at += static_cast<std::int64_t>(record_size(v.type)) * v.object + field_offset(v.type, v.field);
  return {at, field_width(v.type, v.field), v.new_value};
}

// A map checked with a plan's values set; kept whole, since the plan reads the check's
// walls and sectors.
struct CheckedMap {
  CheckedMap(Source& base,
             const std::array<std::uint8_t, k_header_size>* true_header,
             std::vector<Patch> patches)
      : source(base, true_header, std::move(patches)),
        size(source.size()),
        reader(source, std::max<std::int64_t>(size, 0), nullptr),
        check(reader, std::max<std::int64_t>(size, 0)) {}
  // False when the map cannot be read (result.read_error says why).
  bool run() {
    if (size < 0) {
      result.read_error = source.error() != 0 ? source.error() : EIO;
      return false;
    }
    if (!check.run()) {
      result.read_error = reader.error();
      return false;
    }
    result = std::move(check).result();
    return true;
  }

  MendedSource source;
  std::int64_t size;
  Reader reader;
  Check check;
  MapCheck result;
};

// Sound sectors by the cells of a grid their bounds reach, so that the sectors that may
// hold a point are found without passing all of them.
class SectorGrid {
 public:
  explicit SectorGrid(Check& check) {
    bool any = false;
    for (std::int64_t s = 0; s < check.sector_count(); ++s) {
      if (!check.sound(s))
        continue;
      const auto& b = check.bounds(s);
      if (!any)
        box_ = b;
      any = true;
      box_ = {std::min(box_[0], b[0]), std::min(box_[1], b[1]), std::max(box_[2], b[2]),
              std::max(box_[3], b[3])};
    }
    if (!any)
      return;
    side_ = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::sqrt(static_cast<double>(check.sector_count()))), 1, 256);
    cell_x_ = (box_[2] - box_[0]) / side_ + 1;
    cell_y_ = (box_[3] - box_[1]) / side_ + 1;
    cells_.resize(static_cast<std::size_t>(side_ * side_));
    for (std::int64_t s = 0; s < check.sector_count(); ++s)
      if (check.sound(s))
        add(s, check.bounds(s));
  }
  // The sound sectors whose bounds may hold p.
  template <typename Visit>
  void visit(Point p, Visit&& visit) const {
    if (cells_.empty() || p.x < box_[0] || p.y < box_[1] || p.x > box_[2] || p.y > box_[3])
      return;
    for (const std::int32_t s : wide_)
      visit(s);
    const auto& cell = cells_[static_cast<std::size_t>(((p.y - box_[1]) / cell_y_) * side_ +
                                                       (p.x - box_[0]) / cell_x_)];
    for (const std::int32_t s : cell)
      visit(s);
  }

 private:
  // A sector over very many cells goes on the list tried for every point.
  static constexpr std::int64_t k_most_cells = 64;

  void add(std::int64_t s, const std::array<std::int64_t, 4>& b) {
    const std::int64_t x0 = (b[0] - box_[0]) / cell_x_, x1 = (b[2] - box_[0]) / cell_x_;
    const std::int64_t y0 = (b[1] - box_[1]) / cell_y_, y1 = (b[3] - box_[1]) / cell_y_;
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > k_most_cells) {
      wide_.push_back(static_cast<std::int32_t>(s));
      return;
    }
    for (std::int64_t y = y0; y <= y1; ++y)
      for (std::int64_t x = x0; x <= x1; ++x)
        cells_[static_cast<std::size_t>(y * side_ + x)].push_back(static_cast<std::int32_t>(s));
  }

  std::array<std::int64_t, 4> box_{};
  std::int64_t side_ = 1, cell_x_ = 1, cell_y_ = 1;
  std::vector<std::vector<std::int32_t>> cells_;
  std::vector<std::int32_t> wide_;
};

// Walls by their two end points, for the walls that run along another in reverse: a hash
// table with open addressing, made in one pass over the walls.
class WallIndex {
 public:
  explicit WallIndex(const Check& check) : check_(check) {
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(check.wall_count()))
      size *= 2;
    slots_.assign(size, -1);
    for (std::int64_t w = 0; w < check.wall_count(); ++w) {
      Point end{};
      if (!check.wall_end(w, end))
        continue;
      std::size_t at = hash(check.wall_start(w), end) & (size - 1);
      while (slots_[at] >= 0)
        at = (at + 1) & (size - 1);
      slots_[at] = static_cast<std::int32_t>(w);
    }
  }
  // Walls from a to b.
  template <typename Visit>
  void visit(Point a, Point b, Visit&& visit) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash(a, b) & mask; slots_[at] >= 0; at = (at + 1) & mask) {
      const std::int32_t w = slots_[at];
      Point end{};
      if (check_.wall_start(w) == a && check_.wall_end(w, end) && end == b)
        visit(w);
    }
  }

 private:
  static std::size_t hash(Point a, Point b) {
    std::uint64_t h = 0x9E3779B97F4A7C15u;
    for (const std::int64_t v : {a.x, a.y, b.x, b.y}) {
      h ^= static_cast<std::uint64_t>(v) + 0x9E3779B97F4A7C15u + (h << 6) + (h >> 2);
      h *= 0xBF58476D1CE4E5B9u;
    }
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
  const Check& check_;
  std::vector<std::int32_t> slots_;
};

// What the plan says of one object: the step that mends it, or why it stays.
struct Verdict {
  int step = -1;
  MendRefusal refusal = MendRefusal::not_a_mend;
};

struct Plan {
  std::vector<MendValue> values;
  std::vector<MendStep> steps;
  std::vector<Verdict> walls, sprites, loops;  // loops: per sector
  Verdict start;

  int begin_step() {
    steps.push_back({values.size(), 0});
    return static_cast<int>(steps.size()) - 1;
  }
  void add(ObjectType type,
           int object,
           int field,
           std::int64_t old_value,
           std::int64_t new_value,
           MendWhy why) {
    if (old_value == new_value)
      return;
    values.push_back({CheckPlace::object, type, object, field, static_cast<std::int32_t>(old_value),
                      static_cast<std::int32_t>(new_value), why});
    ++steps.back().count;
  }
};

// The plan of the point2 mends, from the check of the map as it is.
void plan_loops(Check& check, const MapCheck& found, Plan& plan) {
  plan.loops.assign(static_cast<std::size_t>(check.sector_count()), Verdict{});
  for (const CheckProblem& p : found.problems) {
    if (p.rule != CheckRule::loop_not_closed)
      continue;
    const std::int64_t at = p.object, to = p.values[2];
    const std::int64_t s = check.owner(at);
    if (s < 0)
      continue;
    Verdict& verdict = plan.loops[static_cast<std::size_t>(s)];
    verdict.refusal = MendRefusal::loop_open;
    if (to < 0)
      continue;
    const SectorSpan& span = check.span(s);
    std::vector<std::uint8_t> led_to(static_cast<std::size_t>(span.count), 0);
    bool once = true;
    for (std::int64_t w = span.first; w < span.end() && once; ++w) {
      const std::int64_t next = w == at ? to : check.wall(w).point2;
      once = next >= span.first && next < span.end() &&
             ++led_to[static_cast<std::size_t>(next - span.first)] == 1;
    }
    if (!once)
      continue;
    verdict = {plan.begin_step(), MendRefusal::none};
    plan.add(ObjectType::wall, static_cast<int>(at), k_point2, check.wall(at).point2, to,
             MendWhy::loop_closed);
  }
}

// The link pass: walls in file order, each judged on the links as the plan leaves them.
class LinkPlanner {
 public:
  LinkPlanner(Check& check, Plan& plan) : check_(check), plan_(plan), index_(check) {
    const auto count = static_cast<std::size_t>(check.wall_count());
    nextwall_.resize(count);
    nextsector_.resize(count);
    for (std::size_t w = 0; w < count; ++w) {
      nextwall_[w] = check.wall(static_cast<std::int64_t>(w)).nextwall;
      nextsector_[w] = check.wall(static_cast<std::int64_t>(w)).nextsector;
    }
    plan_.walls.assign(count, Verdict{});
  }

  void run() {
    for (std::int64_t w = 0; w < check_.wall_count(); ++w)
      if (plan_.walls[static_cast<std::size_t>(w)].step < 0)
        plan_.walls[static_cast<std::size_t>(w)].refusal = judge(w);
  }

 private:
  std::int64_t next(std::int64_t w) const { return nextwall_[static_cast<std::size_t>(w)]; }
  std::int64_t next_sector(std::int64_t w) const {
    return nextsector_[static_cast<std::size_t>(w)];
  }
  bool is_wall(std::int64_t v) const { return v >= 0 && v < check_.wall_count(); }
  bool is_sector(std::int64_t v) const { return v >= 0 && v < check_.sector_count(); }
  // Wall b runs along wall a in reverse: it starts where a ends and ends where a starts.
  bool along(std::int64_t a, std::int64_t b) const {
    Point a_end{}, b_end{};
    return check_.wall_end(a, a_end) && check_.wall_end(b, b_end) &&
           check_.wall_start(b) == a_end && b_end == check_.wall_start(a);
  }

  // The walls of other sectors along w in reverse: how many (up to 2), the first, and
  // whether one of them belongs to no one sector.
  struct Along {
    int count = 0;
    std::int64_t first = -1;
    bool unknown = false;
  };
  Along walls_along(std::int64_t w) const {
    Along found;
    Point end{};
    check_.wall_end(w, end);
    const std::int64_t own = check_.owner(w);
    index_.visit(end, check_.wall_start(w), [&](std::int64_t c) {
      const std::int64_t other = check_.owner(c);
      if (other < 0 || !check_.sound(other))
        found.unknown = true;
      else if (other != own && ++found.count == 1)
        found.first = c;
    });
    return found;
  }

  MendRefusal judge(std::int64_t w) {
    const std::int64_t own = check_.owner(w);
    const std::int64_t nw = next(w), ns = next_sector(w);
    if (own < 0)
      return MendRefusal::wall_sector_unknown;
    if (nw == -1 && ns == -1)
      return MendRefusal::not_a_mend;
    // Where the walls of a sector whose loops are broken end is not known.
    if (!check_.sound(own))
      return MendRefusal::wall_end_unknown;
    // Nor of the wall behind it, which the mend would leave pointing one way.
    if (is_wall(nw) && (check_.owner(nw) < 0 || !check_.sound(check_.owner(nw))))
      return check_.owner(nw) < 0 ? MendRefusal::wall_sector_unknown
                                  : MendRefusal::wall_end_unknown;
    if (is_wall(nw) && next(nw) == w && along(w, nw)) {
      const std::int64_t behind = check_.owner(nw);
      if (behind < 0)
        return MendRefusal::wall_sector_unknown;
      if (ns != behind)
        set(w, nw, behind, MendWhy::sector_of_next);
      return MendRefusal::none;
    }
    const Along along_w = walls_along(w);
    if (along_w.unknown)
      return MendRefusal::wall_sector_unknown;
    if (along_w.count == 0) {
      set(w, -1, -1, MendWhy::no_wall_along);
      return MendRefusal::none;
    }
    if (along_w.count > 1)
      return MendRefusal::several_walls_along;
    const std::int64_t c = along_w.first;
    const Along along_c = walls_along(c);
    if (along_c.unknown || along_c.count != 1 || along_c.first != w ||
        plan_.walls[static_cast<std::size_t>(c)].step >= 0)
      return MendRefusal::several_walls_along;
    set(w, c, check_.owner(c), MendWhy::wall_along);
    set_also(c, w, own, MendWhy::wall_along);
    return MendRefusal::none;
  }

  // A new step for wall w.
  void set(std::int64_t w, std::int64_t nw, std::int64_t ns, MendWhy why) {
    const int step = plan_.begin_step();
    plan_.walls[static_cast<std::size_t>(w)] = {step, MendRefusal::none};
    put(w, nw, ns, why);
  }
  // Wall c in the step of the wall before it.
  void set_also(std::int64_t c, std::int64_t nw, std::int64_t ns, MendWhy why) {
    plan_.walls[static_cast<std::size_t>(c)] = {static_cast<int>(plan_.steps.size()) - 1,
                                                MendRefusal::none};
    put(c, nw, ns, why);
  }
  void put(std::int64_t w, std::int64_t nw, std::int64_t ns, MendWhy why) {
    const int n = static_cast<int>(w);
    plan_.add(ObjectType::wall, n, k_nextwall, next(w), nw, why);
    plan_.add(ObjectType::wall, n, k_nextsector, next_sector(w), ns, why);
    nextwall_[static_cast<std::size_t>(w)] = static_cast<std::int32_t>(nw);
    nextsector_[static_cast<std::size_t>(w)] = static_cast<std::int32_t>(ns);
  }

  Check& check_;
  Plan& plan_;
  WallIndex index_;
  std::vector<std::int32_t> nextwall_, nextsector_;
};

// A position to file under its sector: a sprite, or the start.
struct Position {
  Point at;
  std::int64_t z;
  std::int64_t sectnum;
};

class PositionPlanner {
 public:
  PositionPlanner(Check& check, Reader& reader, std::int64_t size, Plan& plan)
      : check_(check), reader_(reader), size_(size), plan_(plan), grid_(check) {
    for (std::int64_t s = 0; s < check.sector_count() && all_sound_; ++s)
      all_sound_ = check.sound(s);
  }

  // False when a read failed.
  bool run() {
    const std::int64_t sprites_at =
        k_header_size + 40 * check_.sector_count() + 2 + 32 * check_.wall_count();
    if (size_ < sprites_at + 2)
      return true;
    const std::uint8_t* n = reader_.at(sprites_at, 2);
    if (n == nullptr)
      return false;
    const std::int64_t whole =
        std::min<std::int64_t>(unsigned_at(n, 2), (size_ - sprites_at - 2) / 44);
    plan_.sprites.assign(static_cast<std::size_t>(whole), Verdict{});
    for (std::int64_t i = 0; i < whole; ++i) {
      const std::uint8_t* r = reader_.at(sprites_at + 2 + 44 * i, 26);
      if (r == nullptr)
        return false;
      const Position p{
          {signed_at(r, 4), signed_at(r + 4, 4)}, signed_at(r + 8, 4), unsigned_at(r + 24, 2)};
      if (!misplaced(p))
        continue;
      Verdict& v = plan_.sprites[static_cast<std::size_t>(i)];
      std::int64_t there = -1;
      if (!lookup(p, v.refusal, there))
        continue;
      v = {plan_.begin_step(), MendRefusal::none};
      plan_.add(ObjectType::sprite, static_cast<int>(i), k_sectnum, p.sectnum, there,
                holders_ > 1 ? MendWhy::sector_at_height : MendWhy::sector_at);
    }
    return true;
  }

  // False when a read failed.
  bool run_start() {
    const std::uint8_t* h = reader_.at(0, k_header_size);
    if (h == nullptr)
      return false;
    const Position p{
        {signed_at(h + 4, 4), signed_at(h + 8, 4)}, signed_at(h + 12, 4), unsigned_at(h + 18, 2)};
    if (p.sectnum == k_no_sector_value || !misplaced(p))
      return true;
    std::int64_t there = -1;
    if (!lookup(p, plan_.start.refusal, there)) {
      if (plan_.start.refusal != MendRefusal::no_sector_there || p.sectnum < check_.sector_count())
        return true;
      there = k_no_sector_value;
    }
    plan_.start = {plan_.begin_step(), MendRefusal::none};
    plan_.values.push_back({CheckPlace::header, ObjectType::sector, 0, k_cursectnum,
                            static_cast<std::int32_t>(p.sectnum), static_cast<std::int32_t>(there),
                            there == k_no_sector_value ? MendWhy::no_sector_at
                            : holders_ > 1             ? MendWhy::start_at_height
                                                       : MendWhy::start_at});
    ++plan_.steps.back().count;
    return true;
  }

 private:
  // What the check finds wrong with it: a sector out of range, or one that does not hold it.
  bool misplaced(const Position& p) {
    if (p.sectnum >= check_.sector_count())
      return true;
    return check_.sound(p.sectnum) && !check_.holds(p.sectnum, p.at);
  }

  // The one sector for the position; false (with the reason) when there is none.
  bool lookup(const Position& p, MendRefusal& refusal, std::int64_t& there) {
    std::int64_t any = -1, at_height = -1;
    int heights = 0;
    holders_ = 0;
    grid_.visit(p.at, [&](std::int64_t s) {
      if (!check_.holds(s, p.at))
        return;
      ++holders_;
      any = s;
      if (holds_height(s, p.z)) {
        ++heights;
        at_height = s;
      }
    });
    if (holders_ == 1) {
      there = any;
      return true;
    }
    if (holders_ > 1 && heights == 1) {
      there = at_height;
      return true;
    }
    // Sectors whose walls are broken cannot be tested: one of them may hold it.
    refusal = holders_ > 1 ? MendRefusal::several_sectors
              : all_sound_ ? MendRefusal::no_sector_there
                           : MendRefusal::sector_unsound;
    return false;
  }

  bool holds_height(std::int64_t s, std::int64_t z) {
    const std::uint8_t* r = reader_.at(k_header_size + 40 * s + 4, 8);
    return r != nullptr && signed_at(r, 4) <= z && z <= signed_at(r + 4, 4);
  }

  Check& check_;
  Reader& reader_;
  std::int64_t size_;
  Plan& plan_;
  SectorGrid grid_;
  bool all_sound_ = true;
  int holders_ = 0;
};

bool is_link_rule(CheckRule r) {
  switch (r) {
    case CheckRule::nextwall_invalid:
    case CheckRule::nextsector_invalid:
    case CheckRule::nextwall_missing:
    case CheckRule::nextsector_missing:
    case CheckRule::link_one_sided:
    case CheckRule::link_wrong_sector:
    case CheckRule::sides_apart:
      return true;
    default:
      return false;
  }
}

MendRefusal refusal_of_rule(CheckRule r) {
  switch (r) {
    case CheckRule::short_for_header:
    case CheckRule::records_cut:
    case CheckRule::count_cut:
      return MendRefusal::file_ends_early;
    case CheckRule::wrong_version:
      return MendRefusal::wrong_version;
    case CheckRule::count_above_limit:
      return MendRefusal::above_limits;
    case CheckRule::wallptr_outside:
    case CheckRule::wallnum_zero:
    case CheckRule::walls_past_end:
    case CheckRule::walls_overlap:
    case CheckRule::walls_without_sector:
    case CheckRule::walls_without_any:
      return MendRefusal::wall_ranges;
    case CheckRule::point2_outside:
    case CheckRule::point2_not_a_wall:
    case CheckRule::loop_not_closed:
      return MendRefusal::loop_open;
    case CheckRule::few_walls:
      return MendRefusal::few_walls;
    case CheckRule::statnum_invalid:
      return MendRefusal::statnum;
    default:
      return MendRefusal::not_a_mend;
  }
}

const Verdict* verdict_at(const std::vector<Verdict>& list, std::int64_t n) {
  return n >= 0 && n < static_cast<std::int64_t>(list.size()) ? &list[static_cast<std::size_t>(n)]
                                                              : nullptr;
}

// What the plan says of a problem of the map as it is.
Verdict verdict_of(const Plan& plan, const Check& check, const CheckProblem& p) {
  const Verdict* v = nullptr;
  if (p.place == CheckPlace::object && p.type == ObjectType::wall && is_link_rule(p.rule))
    v = verdict_at(plan.walls, p.object);
  else if (p.rule == CheckRule::loop_not_closed)
    v = verdict_at(plan.loops, check.owner(p.object));
  else if (p.rule == CheckRule::sectnum_invalid || p.rule == CheckRule::sprite_outside)
    v = verdict_at(plan.sprites, p.object);
  else if (p.rule == CheckRule::cursectnum_invalid || p.rule == CheckRule::start_outside)
    v = &plan.start;
  else
    return {-1, refusal_of_rule(p.rule)};
  return v != nullptr ? *v : Verdict{-1, refusal_of_rule(p.rule)};
}

// A problem as the check names it, without its values.
std::uint64_t key_of(const CheckProblem& p) {
  return static_cast<std::uint64_t>(p.rule) << 48 | static_cast<std::uint64_t>(p.place) << 44 |
         static_cast<std::uint64_t>(type_number(p.type)) << 40 |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.object)) << 8 |
         static_cast<std::uint64_t>(p.field & 0xFF);
}

std::vector<std::uint64_t> keys_of(const MapCheck& check) {
  std::vector<std::uint64_t> keys;
  keys.reserve(check.problems.size());
  for (const CheckProblem& p : check.problems)
    keys.push_back(key_of(p));
  std::sort(keys.begin(), keys.end());
  return keys;
}

class Planner {
 public:
  Planner(Source& base, const std::array<std::uint8_t, k_header_size>* true_header)
      : base_(base), true_header_(true_header) {}

  MapMends run() {
    MapMends out;
    CheckedMap first(base_, true_header_, {});
    const bool read = first.run();
    out.before = std::move(first.result);
    if (!read)
      return out;
    Plan plan, tried;
    if (first.check.positions_known()) {
      // With the point2 mends, narrowed as far as needed; then without them; then nothing.
      plan_loops(first.check, out.before, plan);
      const bool with_loops = !plan.values.empty();
      bool holds = try_plan(first.check, plan, out);
      if (!holds && out.before.read_error == 0) {
        tried = plan;
        holds = narrow(first.check, plan, out);
      }
      if (!holds && with_loops && out.before.read_error == 0) {
        plan = Plan{};
        holds = try_plan(first.check, plan, out) ||
                (out.before.read_error == 0 && narrow(first.check, plan, out));
      }
      if (!holds)
        plan = Plan{};
    }
    if (out.before.read_error != 0)
      return out;
    finish(first.check, plan, tried, out);
    return out;
  }

 private:
  std::vector<Patch> patches(const std::vector<MendValue>& values, const Check& check) const {
    std::vector<Patch> out;
    out.reserve(values.size());
    for (const MendValue& v : values)
      out.push_back(patch_of(v, check.sector_count(), check.wall_count()));
    return out;
  }

  // The link and position passes over the map with the plan's point2 mends set, and the
  // check of the whole; false when the plan fails that check (or a read failed, which
  // `out.before.read_error` then says).
  bool try_plan(Check& first, Plan& plan, MapMends& out) {
    CheckedMap loops_set(base_, true_header_, patches(plan.values, first));
    Check* check = &first;
    if (!plan.values.empty()) {
      if (!loops_set.run() || !loops_set.check.positions_known()) {
        out.before.read_error =
            loops_set.result.read_error != 0 ? loops_set.result.read_error : EIO;
        return false;
      }
      check = &loops_set.check;
    }
    LinkPlanner(*check, plan).run();
    PositionPlanner positions(*check, loops_set.reader, loops_set.size, plan);
    if (!positions.run() || !positions.run_start()) {
      out.before.read_error = loops_set.reader.error() != 0 ? loops_set.reader.error() : EIO;
      return false;
    }
    return verify(first, plan, out);
  }

  // The check of the map with every value of the plan set, in `out.after`; false when
  // the plan does not hold up (or a read failed).
  bool verify(const Check& first, const Plan& plan, MapMends& out) {
    // With nothing set the map is the one already checked: no second check of it.
    if (plan.values.empty()) {
      out.after = out.before;
      return holds_up(first, plan, out);
    }
    CheckedMap all_set(base_, true_header_, patches(plan.values, first));
    if (!all_set.run()) {
      out.before.read_error = all_set.result.read_error;
      return false;
    }
    out.after = std::move(all_set.result);
    return holds_up(first, plan, out);
  }

  // A plan that failed the check of the whole, narrowed round by round: the steps whose
  // problem is still there go, and those that touched what a new problem names (its
  // object, or a wall that pointed at it); a new problem no step touched takes the
  // point2 steps with it (a sector made sound has its positions tested). True when what
  // is left holds up.
  bool narrow(const Check& first, Plan& plan, MapMends& out) {
    for (int round = 0; round < k_narrowing_rounds; ++round) {
      const std::vector<bool> drop = failing_steps(first, plan, out);
      if (std::find(drop.begin(), drop.end(), true) == drop.end())
        return false;
      plan = without(plan, drop);
      if (verify(first, plan, out))
        return true;
      if (out.before.read_error != 0)
        return false;
    }
    return false;
  }

  static std::vector<bool> failing_steps(const Check& first,
                                         const Plan& plan,
                                         const MapMends& out) {
    std::vector<bool> drop(plan.steps.size(), false);
    const std::vector<std::uint64_t> before = keys_of(out.before), after = keys_of(out.after);
    for (const CheckProblem& p : out.before.problems) {
      const int step = verdict_of(plan, first, p).step;
      if (step >= 0 && std::binary_search(after.begin(), after.end(), key_of(p)))
        drop[static_cast<std::size_t>(step)] = true;
    }
    // The steps by the objects they touch, and by the walls their nextwall values name.
    std::vector<std::pair<std::uint64_t, std::size_t>> touched;
    for (std::size_t s = 0; s < plan.steps.size(); ++s)
      for (std::size_t k = plan.steps[s].first; k < plan.steps[s].first + plan.steps[s].count;
           ++k) {
        const MendValue& v = plan.values[k];
        touched.push_back({object_key(v.place, v.type, v.object), s});
        if (v.place == CheckPlace::object && v.type == ObjectType::wall && v.field == k_nextwall)
          for (const std::int32_t w : {v.old_value, v.new_value})
            if (w >= 0)
              touched.push_back({object_key(CheckPlace::object, ObjectType::wall, w), s});
      }
    std::sort(touched.begin(), touched.end());
    bool unattributed = false;
    for (const CheckProblem& p : out.after.problems) {
      if (std::binary_search(before.begin(), before.end(), key_of(p)))
        continue;
      if (p.place == CheckPlace::file) {
        unattributed = true;
        continue;
      }
      // Its own object, and the wall it names behind it.
      bool found = false;
      for (const std::uint64_t key : {object_key(p.place, p.type, p.object), other_wall(p)}) {
        auto it =
            std::lower_bound(touched.begin(), touched.end(), std::make_pair(key, std::size_t{0}));
        for (; it != touched.end() && it->first == key; ++it, found = true)
          drop[it->second] = true;
      }
      unattributed = unattributed || !found;
    }
    if (unattributed)
      for (std::size_t s = 0; s < plan.steps.size(); ++s)
        drop[s] = drop[s] || (plan.steps[s].count > 0 &&
                              plan.values[plan.steps[s].first].why == MendWhy::loop_closed);
    return drop;
  }

  // The wall a link problem names behind its wall, as an object key (or one no object has).
  static std::uint64_t other_wall(const CheckProblem& p) {
    std::int64_t w = -1;
    if (p.rule == CheckRule::link_one_sided || p.rule == CheckRule::sides_apart ||
        p.rule == CheckRule::nextsector_missing)
      w = p.values[0];
    else if (p.rule == CheckRule::link_wrong_sector || p.rule == CheckRule::nextwall_missing)
      w = p.values[1];
    return w >= 0 ? object_key(CheckPlace::object, ObjectType::wall, w) : ~std::uint64_t{0};
  }

  static std::uint64_t object_key(CheckPlace place, ObjectType type, std::int64_t object) {
    return place == CheckPlace::header ? 0
                                       : static_cast<std::uint64_t>(type_number(type)) << 32 |
                                             static_cast<std::uint32_t>(object);
  }

  // The plan without the dropped steps; what they would have mended stays, with its reason.
  static Plan without(const Plan& plan, const std::vector<bool>& drop) {
    Plan out;
    out.walls = plan.walls;
    out.sprites = plan.sprites;
    out.loops = plan.loops;
    out.start = plan.start;
    std::vector<int> index(plan.steps.size(), -1);
    for (std::size_t s = 0; s < plan.steps.size(); ++s) {
      if (drop[s])
        continue;
      index[s] = out.begin_step();
      const MendStep& step = plan.steps[s];
      out.values.insert(out.values.end(),
                        plan.values.begin() + static_cast<std::ptrdiff_t>(step.first),
                        plan.values.begin() + static_cast<std::ptrdiff_t>(step.first + step.count));
      out.steps.back().count = step.count;
    }
    const auto renumber = [&index](Verdict& v) {
      if (v.step < 0)
        return;
      v.step = index[static_cast<std::size_t>(v.step)];
      if (v.step < 0)
        v.refusal = MendRefusal::makes_new_problems;
    };
    for (auto* list : {&out.walls, &out.sprites, &out.loops})
      for (Verdict& v : *list)
        renumber(v);
    renumber(out.start);
    return out;
  }

  // Every problem the plan mends is gone, and none has come.
  bool holds_up(const Check& first, const Plan& plan, const MapMends& out) const {
    const std::vector<std::uint64_t> before = keys_of(out.before), after = keys_of(out.after);
    for (const std::uint64_t k : after)
      if (!std::binary_search(before.begin(), before.end(), k))
        return false;
    for (const CheckProblem& p : out.before.problems)
      if (verdict_of(plan, first, p).step >= 0 &&
          std::binary_search(after.begin(), after.end(), key_of(p)))
        return false;
    return true;
  }

  // `tried`: a plan that failed the check of the whole, whose steps are now left out.
  static void finish(const Check& first, Plan& plan, const Plan& tried, MapMends& out) {
    if (plan.values.empty())
      out.after = out.before;
    for (const CheckProblem& p : out.before.problems) {
      Verdict v = verdict_of(plan, first, p);
      if (v.step < 0 && verdict_of(tried, first, p).step >= 0)
        v.refusal = MendRefusal::makes_new_problems;
      out.step_of.push_back(v.step);
      out.refusal.push_back(v.refusal);
    }
    out.values = std::move(plan.values);
    out.steps = std::move(plan.steps);
    out.sector_count = first.sector_count();
    out.wall_count = first.wall_count();
  }

  Source& base_;
  const std::array<std::uint8_t, k_header_size>* true_header_;
};

}  // namespace

}  // namespace quarrix::check_detail

namespace quarrix {

MapMends plan_mends(RecordFile& file, const std::array<std::uint8_t, 22>& true_header) {
  check_detail::FileSource source(file);
  return check_detail::Planner(source, &true_header).run();
}

MapMends plan_mends_file(RecordFile& file) {
  check_detail::FileSource source(file);
  return check_detail::Planner(source, nullptr).run();
}

void set_mend_values_at(const MapMends& mends,
                        std::int64_t offset,
                        std::uint8_t* data,
                        std::size_t size) {
  for (const MendValue& v : mends.values)
    check_detail::set_patch(check_detail::patch_of(v, mends.sector_count, mends.wall_count), offset,
                            data, size);
}

MapMends plan_mends_bytes(std::string_view bytes) {
  check_detail::BytesSource source(bytes);
  return check_detail::Planner(source, nullptr).run();
}

void set_mend_values(std::string& bytes, const std::vector<MendValue>& values) {
  using check_detail::unsigned_at;
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytes.size() < 22)
    return;
  const std::int64_t sectors = unsigned_at(b + 20, 2);
  const auto walls_at = static_cast<std::size_t>(22 + 40 * sectors);
  const std::int64_t walls = walls_at + 2 <= bytes.size() ? unsigned_at(b + walls_at, 2) : 0;
  for (const MendValue& v : values) {
    const check_detail::Patch p = check_detail::patch_of(v, sectors, walls);
    // A plan only names values inside whole records; a stale one is not written past the end.
    if (p.offset < 0 || static_cast<std::size_t>(p.offset + p.width) > bytes.size())
      continue;
    check_detail::set_patch(p, 0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  }
}

}  // namespace quarrix
