#include <algorithm>
#include <vector>

#include "document/map_document.h"

namespace quarrix {

namespace {

// Field `field` of a sector record, little-endian as the catalogue says.
std::int32_t sector_value(const unsigned char* record, int field) {
  const int width = field_width(ObjectType::sector, field);
  const unsigned char* bytes = record + field_offset(ObjectType::sector, field);
  std::int64_t v = 0;
  for (int i = width - 1; i >= 0; --i)
    v = v * 256 + bytes[i];
  if (field_signed(ObjectType::sector, field) && bytes[width - 1] >= 128)
    v -= std::int64_t{1} << (8 * width);
  return static_cast<std::int32_t>(v);
}

// Sector s does not begin where sector s - 1 ends or later.
bool out_of_order(const std::vector<SectorWalls>& table, std::size_t s) {
  return table[s].first < table[s - 1].first + table[s - 1].count;
}

// The pairs of neighbours out of order that sector s takes part in.
std::size_t pairs_out_of_order_at(const std::vector<SectorWalls>& table, std::size_t s) {
  return static_cast<std::size_t>(s > 0 && out_of_order(table, s)) +
         static_cast<std::size_t>(s + 1 < table.size() && out_of_order(table, s + 1));
}

}  // namespace

void MapDocument::sector_written(int n, const ObjectFields& fields) {
  std::vector<SectorWalls>& table = sector_walls_.sectors;
  if (!sector_walls_known_ || n < 0 || static_cast<std::size_t>(n) >= table.size()) {
    sector_walls_known_ = false;
    return;
  }
  // The sector's walls as written: the table stays what reading it again would give,
  // without reading every sector after each edit, undo or redo of one.
  const auto s = static_cast<std::size_t>(n);
  pairs_out_of_order_ -= pairs_out_of_order_at(table, s);
  table[s] = {fields[1], fields[2]};
  pairs_out_of_order_ += pairs_out_of_order_at(table, s);
  sector_walls_.in_order = pairs_out_of_order_ == 0;
}

const SectorWallTable& MapDocument::sector_walls() {
  if (sector_walls_known_)
    return sector_walls_;
  write_held_object();
  const int sectors = object_count(map_header, ObjectType::sector);
  std::vector<SectorWalls>& table = sector_walls_.sectors;
  table.assign(static_cast<std::size_t>(sectors > 0 ? sectors : 0), SectorWalls{});
  // In blocks of sectors, so a map of many sectors needs no buffer of its size.
  constexpr int k_block = 1024;
  const int size = record_size(ObjectType::sector);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(k_block * size));
  for (int s = 0; s < sectors; s += k_block) {
    const int n = std::min(k_block, sectors - s);
    const std::size_t got =
        working_copy_.read_at(object_position(map_header, ObjectType::sector, s), bytes.data(),
                              static_cast<std::size_t>(n * size));
    const int whole = static_cast<int>(got / static_cast<std::size_t>(size));
    for (int i = 0; i < whole; ++i) {
      const unsigned char* record = bytes.data() + i * size;
      table[static_cast<std::size_t>(s + i)] = {sector_value(record, 1), sector_value(record, 2)};
    }
    if (whole < n)
      break;  // the rest cannot be read: it holds no walls
  }
  pairs_out_of_order_ = 0;
  for (std::size_t s = 1; s < table.size(); ++s)
    pairs_out_of_order_ += static_cast<std::size_t>(out_of_order(table, s));
  sector_walls_.in_order = pairs_out_of_order_ == 0;
  sector_walls_known_ = true;
  return sector_walls_;
}

}  // namespace quarrix
