/*
 * Turns the raw bytes of wall, sprite and sector records into small structs. The constructor looks
 * up where the fields lie, read_block fetches bytes from the working copy, and the decode
 * functions pick values out of them through value(). Sprites and sectors are complete once
 * decoded. A wall also needs the corner that its point2 names, so wall() goes through each_wall,
 * which keeps two decoded blocks for corner() to search before it reads the file again.
 */
#include "plan_view/plan_records.h"

#include <array>

namespace quarrix {

PlanRecords::FieldAt PlanRecords::field_at(ObjectType type, int field) {
  return {field_offset(type, field), field_width(type, field), field_signed(type, field)};
}

// Builds the number from its lowest byte up, so neither the alignment of the record nor the byte
// order of the machine matters. The sign counts only for the narrow widths: bytes FF FF give -1
// when signed and 65535 when not.
std::int32_t PlanRecords::value(const std::uint8_t* record, FieldAt f) {
  const std::uint8_t* p = record + f.offset;
  switch (f.width) {
    case 4:
      return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                       std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    case 2: {
      const auto v = static_cast<std::uint16_t>(p[0] | p[1] << 8);
      return f.is_signed ? static_cast<std::int16_t>(v) : v;
    }
    default:
      return f.is_signed ? static_cast<std::int8_t>(p[0]) : p[0];
  }
}

PlanRecords::PlanRecords(MapDocument& doc)
    : doc_(doc),
      wall_x_(field_at(ObjectType::wall, 1)),
      wall_y_(field_at(ObjectType::wall, 2)),
      wall_point2_(field_at(ObjectType::wall, 3)),
      wall_nextwall_(field_at(ObjectType::wall, 4)),
      sprite_x_(field_at(ObjectType::sprite, 1)),
      sprite_y_(field_at(ObjectType::sprite, 2)),
      sprite_sectnum_(field_at(ObjectType::sprite, 14)),
      sector_wallptr_(field_at(ObjectType::sector, 1)),
      sector_wallnum_(field_at(ObjectType::sector, 2)),
      wall_size_(static_cast<std::size_t>(record_size(ObjectType::wall))),
      sprite_size_(static_cast<std::size_t>(record_size(ObjectType::sprite))),
      sector_size_(static_cast<std::size_t>(record_size(ObjectType::sector))) {}

int PlanRecords::count(ObjectType type) const {
  // A negative count in the header becomes 0, so loops over it do not run and range checks refuse
  // every index.
  return std::max(object_count(doc_.map_header, type), 0);
}

int PlanRecords::read_block(ObjectType type,
                            int first,
                            int how_many,
                            std::vector<std::uint8_t>& block) {
  const std::size_t size = static_cast<std::size_t>(record_size(type));
  block.resize(size * static_cast<std::size_t>(how_many));
  // A short read is rounded down to whole records: 100 bytes of 32-byte records count as 3. The
  // block keeps its full requested length, so callers must stop at the returned count.
  const std::size_t got = doc_.working_copy().read_at(object_position(doc_.map_header, type, first),
                                                      block.data(), block.size());
  return static_cast<int>(got / size);
}

// Leaves has_end false. The end can be looked up only after the whole block is decoded, because
// corner() searches walls_, and each_wall does that afterwards.
PlanWall PlanRecords::decode_wall(const std::uint8_t* record, int index) const {
  PlanWall w;
  w.index = index;
  w.x = value(record, wall_x_);
  w.y = value(record, wall_y_);
  w.point2 = value(record, wall_point2_);
  w.nextwall = value(record, wall_nextwall_);
  return w;
}

PlanSprite PlanRecords::decode_sprite(const std::uint8_t* record, int index) const {
  return {index, value(record, sprite_x_), value(record, sprite_y_),
          value(record, sprite_sectnum_)};
}

PlanSector PlanRecords::decode_sector(const std::uint8_t* record, int index) const {
  return {index, value(record, sector_wallptr_), value(record, sector_wallnum_)};
}

// Expects n to be within the wall count, which each_wall checks first. With walls_first_ at 512,
// wall 690 is entry 178 of walls_. On failure x and y are left as they were.
bool PlanRecords::corner(int n, std::int32_t& x, std::int32_t& y) {
  const PlanWall* known = nullptr;
  if (n >= walls_first_ && n - walls_first_ < static_cast<int>(walls_.size()))
    known = &walls_[static_cast<std::size_t>(n - walls_first_)];
  else if (n >= previous_first_ && n - previous_first_ < static_cast<int>(previous_walls_.size()))
    known = &previous_walls_[static_cast<std::size_t>(n - previous_first_)];
  if (known != nullptr) {
    x = known->x;
    y = known->y;
    return true;
  }
  std::array<std::uint8_t, 44> single{};
  // Reads only as far as the later of the two coordinates ends, so a record cut off after them
  // still gives its corner. The sum must fit in the buffer above.
  const std::size_t need = static_cast<std::size_t>(
      std::max(wall_x_.offset + wall_x_.width, wall_y_.offset + wall_y_.width));
  if (doc_.working_copy().read_at(object_position(doc_.map_header, ObjectType::wall, n),
                                  single.data(), need) != need)
    return false;
  x = value(single.data(), wall_x_);
  y = value(single.data(), wall_y_);
  return true;
}

std::optional<PlanWall> PlanRecords::wall(int n) {
  std::optional<PlanWall> found;
  if (n < 0 || n >= count(ObjectType::wall))
    return found;
  // Replaces and then clears the decoded blocks, so this must not be called from inside an
  // each_wall callback.
  each_wall(n, 1, [&](const PlanWall& w) { found = w; });
  return found;
}

std::optional<PlanSprite> PlanRecords::sprite(int n) {
  if (n < 0 || n >= count(ObjectType::sprite))
    return std::nullopt;
  // A buffer of its own leaves block_ alone, which a scan in progress may still be walking.
  std::vector<std::uint8_t> one;
  if (read_block(ObjectType::sprite, n, 1, one) != 1)
    return std::nullopt;
  return decode_sprite(one.data(), n);
}

std::optional<PlanSector> PlanRecords::sector(int n) {
  if (n < 0 || n >= count(ObjectType::sector))
    return std::nullopt;
  std::vector<std::uint8_t> one;
  if (read_block(ObjectType::sector, n, 1, one) != 1)
    return std::nullopt;
  return decode_sector(one.data(), n);
}

}  // namespace quarrix
