/*
 * Draws a map seen from above as braille dots on a text console and works out which wall, sprite
 * or sector lies under the centre of the view. Every draw walks the records afresh: walls, then
 * sprites, then, for sectors, a parity count over the ray crossings that the wall pass noted. The
 * dots are then turned into character cells, and the status row comes last because it prints what
 * the earlier passes found. Stepping and fitting change only the selection and the view, so
 * nothing shows until the next draw. The map's extent and the list of far sprites are measured
 * once and kept.
 */
#include "plan_view/plan_screen.h"

#include <algorithm>

#include "console/braille.h"
#include "console/colours.h"
#include "document/field_catalogue.h"

namespace quarrix {

namespace {

// The foreground fills the low four bits and the background the high four, so both must be 0 to
// 15: 7 on 1 gives 23, or 0x17. write_cells takes the two halves apart again with masks.
constexpr std::uint8_t attr(int fg, int bg) {
  return static_cast<std::uint8_t>(fg + 16 * bg);
}

// The highlight of the browser's selected value: a coloured background shows in
// reverse on a terminal without colours, where white and red would both be plain.
constexpr std::uint8_t k_selected_attr = attr(colour::light_green, colour::red);
constexpr std::uint8_t k_blank_attr = attr(colour::light_grey, colour::black);
constexpr char k_start_mark = '@';
constexpr std::uint8_t k_start_attr = attr(colour::yellow, colour::black);
// Without colours a blue background is drawn in reverse, as a cyan one is not.
constexpr int k_centre_background = colour::blue;

// Room around an object that is a single point: the width of a common room.
constexpr std::int64_t k_point_margin = 512;

std::uint8_t ink_attr(Ink ink) {
  switch (ink) {
    case Ink::selected:
      return k_selected_attr;
    case Ink::one_sided:
      return attr(colour::white, colour::black);
    case Ink::two_sided:
      return attr(colour::red, colour::black);
    case Ink::sprite:
      return attr(colour::light_cyan, colour::black);
    case Ink::none:
      break;
  }
  return k_blank_attr;
}

}  // namespace

PlanScreen::PlanScreen(TextConsole& console, MapDocument& doc, ObjectType type, int object)
    : con_(console),
      records_(doc),
      type_(type),
      object_(object),
      canvas_(k_screen_cols, k_plan_rows),
      row_cells_(k_screen_cols) {
  view_.dots_wide = canvas_.dots_wide();
  view_.dots_high = canvas_.dots_high();
  select_current();
  const Focus f = focus();
  // An object that does not exist, or a sector without walls, gives no focus; the whole map is
  // shown instead.
  if (f.found)
    fit_view(view_, f.x, f.y, f.box);
  else
    fit_map();
}

MapBox PlanScreen::sector_box(const PlanSector& s) {
  MapBox box;
  records_.each_wall(s.wallptr, s.wallnum, [&](const PlanWall& w) {
    box.add(w.x, w.y);
    if (w.has_end)
      box.add(w.end_x, w.end_y);
  });
  return box;
}

MapBox PlanScreen::map_box() {
  // The box, far_sprites_ and start_far_ are filled together on the first call; later calls return
  // the kept box.
  if (!have_map_box_) {
    MapBox walls;
    records_.each_wall([&](const PlanWall& w) { walls.add(w.x, w.y); });
    // Without walls every point is near.
    const MapBox near = near_walls(walls);
    // Nearness is judged against the walls alone, not the growing map_box_, so a sprite already
    // added cannot pull in the next one and the order of the sprites does not matter.
    const auto is_near = [&](std::int64_t x, std::int64_t y) {
      return walls.empty || near.contains(x, y);
    };
    map_box_ = walls;
    far_sprites_.clear();
    records_.each_sprite([&](const PlanSprite& s) {
      if (is_near(s.x, s.y))
        map_box_.add(s.x, s.y);
      else
        far_sprites_.push_back(s.index);
    });
    start_far_ = !is_near(records_.start_x(), records_.start_y());
    if (!start_far_)
      map_box_.add(records_.start_x(), records_.start_y());
    have_map_box_ = true;
  }
  return map_box_;
}

void PlanScreen::fit_map() {
  fit_view(view_, map_box());
  // write_status compares the view with this copy: once a pan or zoom makes them differ, the note
  // about far objects gives way to the usual line.
  fitted_ = view_;
}

// "1 sprite far outside the walls: sprite 1845", cut to the row with "...".
std::string PlanScreen::far_note() const {
  const std::size_t n = far_sprites_.size();
  std::string text;
  if (n > 0)
    text = std::to_string(n) + (n == 1 ? " sprite" : " sprites");
  if (start_far_)
    text += n > 0 ? " and the start" : "the start";
  text += " far outside the walls";
  // With no far sprite only the start can be far, and there are no numbers to list.
  if (n == 0)
    return text;
  text += n == 1 ? ": sprite " : ": sprites ";
  const std::size_t room = static_cast<std::size_t>(k_screen_cols) - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string number = std::to_string(far_sprites_[i]);
    // Room for ", ..." is kept while more numbers follow, so the cut itself fits. With room for
    // 79, a text of 70 and a four-digit number just pass (70 + 4 + 5); the text is then 76 long
    // with its comma and space, and "..." ends it at 79.
    const std::string more = i + 1 < n ? ", ..." : "";
    if (text.size() + number.size() + more.size() > room) {
      text += "...";
      break;
    }
    text += number;
    if (i + 1 < n)
      text += ", ";
  }
  return text;
}

// The point to centre on and the box to show are separate: a wall is centred on its own midpoint,
// but its box takes in the whole sector that owns it.
PlanScreen::Focus PlanScreen::focus() {
  Focus f;
  if (type_ == ObjectType::sector) {
    if (const auto s = records_.sector(object_)) {
      f.box = sector_box(*s);
      f.found = !f.box.empty;
      f.x = (f.box.min_x + f.box.max_x) >> 1;
      f.y = (f.box.min_y + f.box.max_y) >> 1;
    }
  } else if (type_ == ObjectType::wall) {
    if (const auto w = records_.wall(object_)) {
      f.found = true;
      f.box.add(w->x, w->y);
      f.x = w->x;
      f.y = w->y;
      if (w->has_end) {
        f.box.add(w->end_x, w->end_y);
        // Widened to 64 bits before adding, so that two large coordinates cannot overflow. The
        // shift rounds down: -3 and 0 give -2.
        f.x = (std::int64_t{w->x} + w->end_x) >> 1;
        f.y = (std::int64_t{w->y} + w->end_y) >> 1;
      }
      std::optional<PlanSector> owner;
      // The first sector whose range holds the wall wins: wallptr 10 with wallnum 4 owns walls 10
      // to 13. If none does, the box stays that of the wall alone.
      records_.each_sector([&](const PlanSector& s) {
        if (!owner && object_ >= s.wallptr && object_ < std::int64_t{s.wallptr} + s.wallnum)
          owner = s;
      });
      if (owner)
        f.box.add(sector_box(*owner));
    }
  } else if (const auto s = records_.sprite(object_)) {
    f.found = true;
    f.x = s->x;
    f.y = s->y;
    f.box.add(s->x, s->y);
    if (const auto home = records_.sector(s->sectnum))
      f.box.add(sector_box(*home));
  }
  // A box without width or height gives no scale to fit, as for a sprite whose sectnum leads to no
  // sector. A sprite at x 1000 then gets a box from 488 to 1512.
  if (f.found && f.box.min_x == f.box.max_x && f.box.min_y == f.box.max_y) {
    f.box.add(f.x - k_point_margin, f.y - k_point_margin);
    f.box.add(f.x + k_point_margin, f.y + k_point_margin);
  }
  return f;
}

void PlanScreen::select_current() {
  // The range is half-open, so 0 to 0 selects no wall. It stays so for sprites, which draw_sprites
  // matches by number, and for a sector that cannot be read.
  selected_first_ = selected_end_ = 0;
  if (type_ == ObjectType::wall) {
    selected_first_ = object_;
    selected_end_ = std::int64_t{object_} + 1;
  } else if (type_ == ObjectType::sector) {
    if (const auto s = records_.sector(object_)) {
      selected_first_ = s->wallptr;
      selected_end_ = std::int64_t{s->wallptr} + s->wallnum;
    }
  }
}

void PlanScreen::step(int direction) {
  const int count = records_.count(type_);
  if (count <= 0)
    return;
  // The second remainder brings a negative result back into range: with 5 objects, -1 from object
  // 0 gives -1, then 4. A count of 0 must have been turned away before this.
  object_ = ((object_ + direction) % count + count) % count;
  select_current();
  const Focus f = focus();
  // Without a focus the object still changes, but the view stays where it was.
  if (f.found) {
    view_.centre_x = clamp_to_map(f.x);
    view_.centre_y = clamp_to_map(f.y);
  }
}

void PlanScreen::draw_walls() {
  const int walls = records_.count(ObjectType::wall);
  const std::int64_t cx = view_.centre_x;
  const std::int64_t cy = view_.centre_y;
  // One bit per wall, rounded up to whole words: 70 walls take 2. Assigning also clears the
  // crossings of the previous draw.
  if (type_ == ObjectType::sector)
    crossings_.assign((static_cast<std::size_t>(walls) + 63) / 64, 0);
  records_.each_wall([&](const PlanWall& w) {
    Ink ink = Ink::one_sided;
    // Selection is tested first, so a selected wall keeps its highlight even when it is two-sided.
    // A nextwall outside the wall count is drawn as one-sided.
    if (w.index >= selected_first_ && w.index < selected_end_)
      ink = Ink::selected;
    else if (w.nextwall >= 0 && w.nextwall < walls)
      ink = Ink::two_sided;
    const DotPoint a = view_.to_dots(w.x, w.y);
    if (w.has_end)
      canvas_.line(a, view_.to_dots(w.end_x, w.end_y), ink);
    else
      canvas_.dot(a, ink);
    if (type_ == ObjectType::wall) {
      // A wall without an end is measured as a line of no length, that is, as a point.
      const long double d = w.has_end ? distance_squared(cx, cy, w.x, w.y, w.end_x, w.end_y)
                                      : distance_squared(cx, cy, w.x, w.y, w.x, w.y);
      // Twin walls lie on one line: the current one keeps the centre.
      if (under_centre_ < 0 || d < under_distance_ ||
          (d == under_distance_ && w.index == object_)) {
        under_centre_ = w.index;
        under_distance_ = d;
      }
    } else if (type_ == ObjectType::sector && w.has_end &&
               crosses_ray_right(cx, cy, w.x, w.y, w.end_x, w.end_y)) {
      crossings_[static_cast<std::size_t>(w.index) / 64] |= std::uint64_t{1} << (w.index % 64);
    }
  });
}

void PlanScreen::draw_sprites() {
  const std::int64_t cx = view_.centre_x;
  const std::int64_t cy = view_.centre_y;
  const bool sprites_current = type_ == ObjectType::sprite;
  records_.each_sprite([&](const PlanSprite& s) {
    const bool selected = sprites_current && s.index == object_;
    canvas_.dot(view_.to_dots(s.x, s.y), selected ? Ink::selected : Ink::sprite);
    if (sprites_current) {
      const long double d = distance_squared(cx, cy, s.x, s.y, s.x, s.y);
      // Of several sprites on one spot the current one is reported, so that it is not replaced by
      // a lower-numbered neighbour.
      if (under_centre_ < 0 || d < under_distance_ || (d == under_distance_ && selected)) {
        under_centre_ = s.index;
        under_distance_ = d;
      }
    }
  });
}

void PlanScreen::find_sector_under_centre() {
  const std::int64_t walls = records_.count(ObjectType::wall);
  records_.each_sector([&](const PlanSector& s) {
    // The range is clamped to the walls that exist, as crossings_ has no bits beyond them.
    const std::int64_t first = std::max<std::int64_t>(s.wallptr, 0);
    const std::int64_t end = std::min<std::int64_t>(std::int64_t{s.wallptr} + s.wallnum, walls);
    // An odd number of crossings means inside. A centre within a square room is crossed once; in a
    // hole of that room, the hole's edge adds a second crossing and the centre counts as outside.
    bool inside = false;
    for (std::int64_t w = first; w < end; ++w)
      if ((crossings_[static_cast<std::size_t>(w) / 64] >> (w % 64)) & 1)
        inside = !inside;
    // Where sectors overlap the first one found is kept, unless the current object also holds the
    // centre.
    if (inside && (under_centre_ < 0 || s.index == object_))
      under_centre_ = s.index;
  });
}

void PlanScreen::draw() {
  canvas_.clear();
  // A negative number tells the passes that there is no candidate yet, so the first one is taken
  // whatever its distance.
  under_centre_ = -1;
  under_distance_ = 0;
  draw_walls();
  draw_sprites();
  if (type_ == ObjectType::sector)
    find_sector_under_centre();
  write_cells();
  write_status();
}

void PlanScreen::write_cells() {
  const DotPoint start = view_.to_dots(records_.start_x(), records_.start_y());
  // Checked in dots, before the division into cells: -1 / 2 is 0, which would put a start just off
  // the left edge into column 0.
  const bool start_shown = start.x >= 0 && start.x < canvas_.dots_wide() && start.y >= 0 &&
                           start.y < canvas_.dots_high();
  const DotPoint centre = view_.centre_dot();
  for (int row = 0; row < canvas_.rows(); ++row) {
    // A blank on black looks the same in any foreground: it takes the one before it, so
    // that the terminal is not told to change colours for blanks between dots.
    std::uint8_t pen = k_blank_attr;
    for (int col = 0; col < canvas_.cols(); ++col) {
      const std::uint8_t p = canvas_.pattern(col, row);
      Cell& cell = row_cells_[static_cast<std::size_t>(col)];
      cell = p == 0 ? Cell{' ', pen} : braille_cell(p, ink_attr(canvas_.ink(col, row)));
      // Only a cell on black passes its colours on, so the selection's background does not run
      // into the blanks after it.
      if ((cell.attr & 0xF0) == 0)
        pen = cell.attr;
      // A cell is 2 dots wide and 4 high: dot (9, 10) falls in column 4, row 2.
      if (start_shown && col == start.x / 2 && row == start.y / 4)
        cell = Cell{k_start_mark, k_start_attr};
      // Done last and to the background only, so the character beneath, even the start mark, stays
      // readable.
      if (col == centre.x / 2 && row == centre.y / 4)
        cell.attr = static_cast<std::uint8_t>((cell.attr & 0x0F) | (k_centre_background << 4));
    }
    // Console rows and columns count from 1, the canvas's from 0.
    con_.write_cells(row + 1, 1, row_cells_);
  }
}

void PlanScreen::write_status() {
  if (fitted_ && *fitted_ == view_ && (!far_sprites_.empty() || start_far_)) {
    con_.set_colours(colour::yellow, colour::black);
    con_.blank(k_plan_status_row, 1, k_screen_cols);
    con_.write_at(k_plan_status_row, 2, far_note());
    con_.set_colours(colour::light_grey, colour::black);
    return;
  }
  std::string text = " x " + std::to_string(view_.centre_x) + "  y " +
                     std::to_string(view_.centre_y) + "   " + std::to_string(view_.scale()) +
                     " units/dot   under centre: ";
  const std::string type_name(type_name_lower(type_));
  if (under_centre_ >= 0)
    text += type_name + " " + std::to_string(under_centre_);
  else if (records_.count(type_) == 0)
    text += "no " + type_name + "s";
  else
    text += "none";
  con_.set_colours(colour::light_grey, colour::black);
  con_.blank(k_plan_status_row, 1, k_screen_cols);
  con_.write_at(k_plan_status_row, 1, text);
  const std::string hint = "F1 keys ";
  // The hint is dropped unless two columns stay free before it. On a row of 80, its 8 characters
  // start at column 73, and the text may be at most 70 long.
  if (text.size() + 2 + hint.size() <= static_cast<std::size_t>(k_screen_cols))
    con_.write_at(k_plan_status_row, k_screen_cols - static_cast<int>(hint.size()) + 1, hint,
                  colour::yellow, colour::black);
  con_.set_colours(colour::light_grey, colour::black);
}

}  // namespace quarrix
