// The parts of the map check that its files share; nothing outside document/ uses them.
#pragma once

#include <errno.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "document/map_check.h"

namespace quarrix::check_detail {

// Field numbers the check names (the catalogue's order).
constexpr int k_mapversion = k_mapversion_entry, k_cursectnum = k_cursectnum_entry,
              k_numsectors = k_numsectors_entry, k_numwalls = k_numwalls_entry,
              k_numsprites = k_numsprites_entry;
constexpr int k_wallptr = 1, k_wallnum = 2;
constexpr int k_point2 = 3, k_nextwall = 4, k_nextsector = 5;
constexpr int k_sectnum = 14, k_statnum = 15;
constexpr int k_header_size = 22;
constexpr std::int64_t k_no_sector = 65535;  // cursectnum: none
constexpr int k_highest_statnum = 1023;
// Sectors of more walls than this are cut into bands for the position tests; at most so
// many bands, holding at most so many entries per wall.
constexpr std::int64_t k_band_walls = 32;
constexpr std::int64_t k_most_bands = 4096;
constexpr std::int64_t k_band_entries_per_wall = 8;
// How many positions outside their sector are looked up in every sector.
constexpr int k_sector_lookups = 4096;

// Where the map's bytes come from: positioned reads counted from 0.
class Source {
 public:
  virtual ~Source() = default;
  // Bytes in the file; -1 (and error()) when that cannot be told.
  virtual std::int64_t size() = 0;
  virtual std::size_t read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) = 0;
  // errno of the latest failed access; 0 at the end of the file.
  virtual int error() const = 0;
};

class Reader {
 public:
  Reader(Source& source,
         std::int64_t size,
         const std::array<std::uint8_t, k_header_size>* true_header)
      : source_(source), size_(size), true_header_(true_header), block_(k_block) {}

  // `count` bytes from `offset`, which the caller has found inside the file; nullptr
  // after a failed read.
  const std::uint8_t* at(std::int64_t offset, std::size_t count) {
    if (offset < start_ || offset + static_cast<std::int64_t>(count) > start_ + filled_) {
      const auto want = static_cast<std::size_t>(std::min<std::int64_t>(k_block, size_ - offset));
      start_ = offset;
      filled_ = static_cast<std::int64_t>(source_.read(offset, block_.data(), want));
      if (filled_ < static_cast<std::int64_t>(want)) {
        // The file was shorter than it said, or the read failed.
        error_ = source_.error() != 0 ? source_.error() : EIO;
        filled_ = 0;
        return nullptr;
      }
      if (true_header_ != nullptr && offset < k_header_size) {
        const auto from = static_cast<std::size_t>(offset);
        const std::size_t n = std::min<std::size_t>(k_header_size - from, want);
        std::memcpy(block_.data(), true_header_->data() + from, n);
      }
    }
    return block_.data() + (offset - start_);
  }
  int error() const { return error_; }

 private:
  static constexpr std::size_t k_block = 64 * 1024;
  Source& source_;
  std::int64_t size_;
  const std::array<std::uint8_t, k_header_size>* true_header_;
  std::vector<std::uint8_t> block_;
  std::int64_t start_ = 0;
  std::int64_t filled_ = 0;
  int error_ = 0;
};

inline std::uint32_t unsigned_at(const std::uint8_t* p, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

inline std::int32_t signed_at(const std::uint8_t* p, int width) {
  const std::uint32_t v = unsigned_at(p, width);
  if (width == 4)
    return static_cast<std::int32_t>(v);
  const std::uint32_t sign = 1u << (8 * width - 1);
  return static_cast<std::int32_t>(v ^ sign) - static_cast<std::int32_t>(sign);
}

struct SectorSpan {
  std::int64_t first;  // wallptr
  std::int64_t count;  // wallnum
  std::int64_t end() const { return first + count; }
};

struct WallLink {
  std::int32_t x, y;
  std::int32_t point2;
  std::int32_t nextwall, nextsector;
};

struct Point {
  std::int64_t x, y;
  bool operator==(const Point&) const = default;
};

__extension__ typedef __int128 Wide;

class Check {
 public:
  using Values = std::initializer_list<std::int64_t>;

  Check(Reader& reader, std::int64_t size) : reader_(reader), size_(size) {}

  // False when a read failed.
  bool run();
  MapCheck result() &&;

  // What the mender reads of a run check: the walls and sectors as read, and the
  // sectors that positions can be tested against (only once the run reached the start).
  bool positions_known() const { return positions_known_; }
  std::int64_t version() const { return version_; }
  std::int64_t sector_count() const { return sector_count_; }
  std::int64_t wall_count() const { return wall_count_; }
  const SectorSpan& span(std::int64_t s) const { return sectors_[static_cast<std::size_t>(s)]; }
  const WallLink& wall(std::int64_t w) const { return walls_[static_cast<std::size_t>(w)]; }
  std::int64_t owner(std::int64_t w) const { return sector_of(w); }
  bool sound(std::int64_t s) const { return sound_[static_cast<std::size_t>(s)]; }
  const std::array<std::int64_t, 4>& bounds(std::int64_t s) const {
    return bounds_[static_cast<std::size_t>(s)];
  }
  bool holds(std::int64_t sector, Point p) { return inside(sector, p); }
  Point wall_start(std::int64_t w) const { return start_of(w); }
  bool wall_end(std::int64_t w, Point& p) const { return end_of(w, p); }

 private:
  void add(CheckSeverity severity,
           CheckRule rule,
           CheckPlace place,
           ObjectType type,
           int object,
           int field,
           std::initializer_list<std::int64_t> values) {
    CheckProblem p{severity, rule, place, type, object, field, {}};
    std::copy(values.begin(), values.end(), p.values.begin());
    problems_.push_back(p);
  }
  void error(CheckRule r, ObjectType type, int object, int field, Values v) {
    add(CheckSeverity::error, r, CheckPlace::object, type, object, field, v);
  }
  void header_error(CheckRule r, int entry, Values v) {
    add(CheckSeverity::error, r, CheckPlace::header, ObjectType::sector, 0, entry, v);
  }
  void header_warning(CheckRule r, int entry, Values v) {
    add(CheckSeverity::warning, r, CheckPlace::header, ObjectType::sector, 0, entry, v);
  }
  void file_problem(CheckSeverity severity, CheckRule r, Values v) {
    add(severity, r, CheckPlace::file, ObjectType::sector, 0, 0, v);
  }
  void warning(CheckRule r, ObjectType type, int object, int field, Values v) {
    add(CheckSeverity::warning, r, CheckPlace::object, type, object, field, v);
  }

  void check_count(int entry, std::int64_t count, int limit) {
    if (count > limit)
      header_error(CheckRule::count_above_limit, entry, {count, limit, version_});
  }
  // False when the file ends before `count` records of `size` bytes from `offset` and
  // the two-byte count that follows them; the problem is then listed.
  bool holds_records(int entry, std::int64_t offset, std::int64_t count, int size, int next_entry);

  bool read_sectors();
  bool read_walls();
  void check_sectors();
  void check_walls();
  bool valid_wall(std::int64_t v) const;    // -1 or a wall
  bool valid_sector(std::int64_t v) const;  // -1 or a sector
  void check_point2(std::int64_t w);
  void check_links(std::int64_t w);       // nextwall and nextsector
  void check_other_side(std::int64_t w);  // of a wall whose two links are set
  // The wall of `sector` that runs the other way along wall w, or -1.
  std::int64_t matching_wall(std::int64_t w, std::int64_t sector) const;
  void check_loops();
  bool check_sprites();
  void check_start();

  // The sector whose range holds wall w alone, or -1.
  std::int64_t sector_of(std::int64_t w) const {
    return cover_[static_cast<std::size_t>(w)] == 1 ? owner_[static_cast<std::size_t>(w)] : -1;
  }
  Point start_of(std::int64_t w) const {
    const auto& l = walls_[static_cast<std::size_t>(w)];
    return {l.x, l.y};
  }
  // False when the wall's point2 is not a wall.
  bool end_of(std::int64_t w, Point& p) const {
    const std::int64_t p2 = walls_[static_cast<std::size_t>(w)].point2;
    if (p2 >= wall_count_)
      return false;
    p = start_of(p2);
    return true;
  }
  std::int64_t unreached_wall(const SectorSpan& span, std::int64_t at) const;
  struct Bands {
    std::int64_t top = 0;
    std::int64_t height = 1;
    std::vector<std::int32_t> first;  // per band, where its walls start in `walls`
    std::vector<std::int32_t> walls;
  };
  const Bands& bands_of(std::int64_t sector);
  bool inside(std::int64_t sector, Point p);
  // The first sound sector that holds p, -1 for none, or k_not_looked_up.
  std::int64_t sector_at(Point p);

  Reader& reader_;
  std::int64_t size_;
  std::int64_t version_ = 0;
  MapLimits limits_{};
  Point start_{};
  std::int64_t cursectnum_ = 0;
  std::int64_t sector_count_ = 0;
  std::int64_t wall_count_ = 0;
  std::int64_t walls_at_ = 0;  // offset of numwalls
  std::vector<SectorSpan> sectors_;
  std::vector<WallLink> walls_;
  std::vector<bool> span_valid_;
  std::vector<std::int32_t> cover_;   // how many sectors' ranges hold each wall
  std::vector<std::int32_t> owner_;   // a sector whose range holds it, or -1
  std::vector<bool> point2_outside_;  // per sector
  std::vector<bool> sound_;           // per sector: range, point2 and loops all right
  std::vector<std::array<std::int64_t, 4>> bounds_;  // per sound sector: x0, y0, x1, y1
  std::vector<Bands> bands_;                         // per sector, made when first needed
  int lookups_left_ = k_sector_lookups;
  bool positions_known_ = false;
  std::vector<CheckProblem> problems_;
};

// A map on disk, through the record operations.
class FileSource : public Source {
 public:
  explicit FileSource(RecordFile& file) : file_(file) {}
  std::int64_t size() override;
  std::size_t read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) override;
  int error() const override { return error_; }

 private:
  RecordFile& file_;
  int error_ = 0;
};

// A map in memory.
class BytesSource : public Source {
 public:
  explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
  std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t read(std::int64_t offset, std::uint8_t* buffer, std::size_t count) override;
  int error() const override { return 0; }

 private:
  std::string_view bytes_;
};

// The check of the map in `source`; `true_header` stands in for its first 22 bytes.
MapCheck check_source(Source& source, const std::array<std::uint8_t, k_header_size>* true_header);

}  // namespace quarrix::check_detail
