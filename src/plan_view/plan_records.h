#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document/map_document.h"

namespace quarrix {

struct PlanWall {
  int index = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  int point2 = 0;
  int nextwall = -1;
  // Where the wall ends: its point2's corner, when point2 names a wall that can be read.
  bool has_end = false;
  std::int32_t end_x = 0;
  std::int32_t end_y = 0;
};

struct PlanSprite {
  int index = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  int sectnum = 0;
};

struct PlanSector {
  int index = 0;
  int wallptr = 0;
  int wallnum = 0;
};

// The plan's view of the working copy: walls, sprites and sectors read in blocks
// straight from the file, so nothing of the map stays in memory beyond two blocks.
// Records the file does not hold (a map cut short) are left out.
class PlanRecords {
 public:
  explicit PlanRecords(MapDocument& doc);

  int count(ObjectType type) const;
  std::int32_t start_x() const { return doc_.map_header[2]; }
  std::int32_t start_y() const { return doc_.map_header[3]; }

  // Calls f(const PlanWall&) for walls first .. first + how_many - 1 that exist, in order.
  template <class F>
  void each_wall(int first, int how_many, F&& f);
  template <class F>
  void each_wall(F&& f) {
    each_wall(0, this->count(ObjectType::wall), f);
  }
  template <class F>
  void each_sprite(F&& f);
  template <class F>
  void each_sector(F&& f);

  std::optional<PlanWall> wall(int n);
  std::optional<PlanSprite> sprite(int n);
  std::optional<PlanSector> sector(int n);

 private:
  // Reads up to `how_many` records of a type from record `first` into `block`; returns
  // how many whole records arrived.
  int read_block(ObjectType type, int first, int how_many, std::vector<std::uint8_t>& block);
  PlanWall decode_wall(const std::uint8_t* record, int index) const;
  PlanSprite decode_sprite(const std::uint8_t* record, int index) const;
  PlanSector decode_sector(const std::uint8_t* record, int index) const;
  // The corner of wall n from the blocks at hand, or read on its own.
  bool corner(int n, std::int32_t& x, std::int32_t& y);

  struct FieldAt {
    int offset = 0;
    int width = 0;
    bool is_signed = false;
  };
  static FieldAt field_at(ObjectType type, int field);
  static std::int32_t value(const std::uint8_t* record, FieldAt f);

  MapDocument& doc_;
  FieldAt wall_x_, wall_y_, wall_point2_, wall_nextwall_;
  FieldAt sprite_x_, sprite_y_, sprite_sectnum_;
  FieldAt sector_wallptr_, sector_wallnum_;
  std::size_t wall_size_, sprite_size_, sector_size_;
  std::vector<std::uint8_t> block_;  // the records as read
  // The walls of the block at hand and of the one before, decoded: a loop's last wall
  // ends at its first, mostly in one of them.
  std::vector<PlanWall> walls_;
  std::vector<PlanWall> previous_walls_;
  int walls_first_ = 0;
  int previous_first_ = 0;
};

// Records per block: 16 KB of walls.
constexpr int k_plan_block_records = 512;

template <class F>
void PlanRecords::each_wall(int first, int how_many, F&& f) {
  const int walls = this->count(ObjectType::wall);
  first = std::max(first, 0);
  const int end = static_cast<int>(std::min<std::int64_t>(std::int64_t{first} + how_many, walls));
  for (int at = first; at < end; at += k_plan_block_records) {
    std::swap(walls_, previous_walls_);
    previous_first_ = walls_first_;
    walls_first_ = at;
    const int want = std::min(k_plan_block_records, end - at);
    const int got = read_block(ObjectType::wall, at, want, block_);
    walls_.resize(static_cast<std::size_t>(got));
    for (int i = 0; i < got; ++i)
      walls_[static_cast<std::size_t>(i)] =
          decode_wall(block_.data() + static_cast<std::size_t>(i) * wall_size_, at + i);
    for (PlanWall& w : walls_) {
      w.has_end = w.point2 >= 0 && w.point2 < walls && corner(w.point2, w.end_x, w.end_y);
      f(static_cast<const PlanWall&>(w));
    }
    if (got < want)
      break;
  }
  walls_.clear();
  previous_walls_.clear();
}

template <class F>
void PlanRecords::each_sprite(F&& f) {
  const int sprites = count(ObjectType::sprite);
  for (int at = 0; at < sprites; at += k_plan_block_records) {
    const int want = std::min(k_plan_block_records, sprites - at);
    const int got = read_block(ObjectType::sprite, at, want, block_);
    for (int i = 0; i < got; ++i)
      f(static_cast<const PlanSprite&>(
          decode_sprite(block_.data() + static_cast<std::size_t>(i) * sprite_size_, at + i)));
    if (got < want)
      break;
  }
}

template <class F>
void PlanRecords::each_sector(F&& f) {
  const int sectors = count(ObjectType::sector);
  for (int at = 0; at < sectors; at += k_plan_block_records) {
    const int want = std::min(k_plan_block_records, sectors - at);
    const int got = read_block(ObjectType::sector, at, want, block_);
    for (int i = 0; i < got; ++i)
      f(static_cast<const PlanSector&>(
          decode_sector(block_.data() + static_cast<std::size_t>(i) * sector_size_, at + i)));
    if (got < want)
      break;
  }
}

}  // namespace quarrix
