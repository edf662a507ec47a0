#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/map_check.h"

namespace quarrix {

// Mending a map: the problems of the map check whose right value the map's own geometry
// determines, and the values that put them right. Planning only reads; the values are
// set by the caller (through the document's change history, or into a copy's bytes).

// Why a value is what the mend sets.
enum class MendWhy : std::uint8_t {
  wall_along,        // the wall along it in reverse, and its sector
  no_wall_along,     // no wall runs along it in reverse: a white wall
  sector_of_next,    // the sector of its nextwall
  sector_at,         // the one sector whose loops hold the position
  sector_at_height,  // of several there, the one whose floor and ceiling hold its z
  start_at,          // cursectnum: the one sector whose loops hold the start
  start_at_height,   // of several there, the one whose floor and ceiling hold it
  no_sector_at,      // cursectnum: no sector holds the start
  loop_closed,       // point2: the wall no point2 leads to, closing every loop
};

// Why a problem is left as it is.
enum class MendRefusal : std::uint8_t {
  none,                 // it is mended
  not_a_mend,           // information, or nothing the map can tell
  file_ends_early,      // records cut short: what is missing is nobody's to make up
  wrong_version,        // not a map of version 7, 8 or 9
  above_limits,         // which objects to drop is the designer's choice
  wall_ranges,          // sectors' ranges of walls overlap or are broken
  loop_open,            // no single point2 closes every loop of the sector
  few_walls,            // a sector of fewer than 3 walls
  wall_sector_unknown,  // the wall (or one along it) belongs to no one sector
  wall_end_unknown,     // its sector's loops are broken: where its walls end is not known
  several_walls_along,  // more than one wall runs along it in reverse
  statnum,              // which status list a sprite belongs on is the game's
  sector_unsound,       // its sector's walls are broken: positions cannot be tested
  no_sector_there,      // no sector holds the position
  several_sectors,      // several sectors hold the position and its height
  makes_new_problems,   // mending it would bring up a problem the map did not have
};

// One value a mend sets: a header entry (cursectnum) or a field of an object.
struct MendValue {
  CheckPlace place;  // header or object
  ObjectType type;   // objects only
  int object;
  int field;  // header entry 1..9, or the object's field number
  std::int32_t old_value;
  std::int32_t new_value;
  MendWhy why;
  bool operator==(const MendValue&) const = default;
};

// The values of one mend: `count` values from `first` in `MapMends::values`.
struct MendStep {
  std::size_t first = 0;
  std::size_t count = 0;
};

struct MapMends {
  MapCheck before;  // the map as it is
  MapCheck after;   // the map once every value below is set
  std::vector<MendValue> values;
  std::vector<MendStep> steps;
  // Per problem of `before`: the step that mends it (-1 for none), or why it stays.
  std::vector<int> step_of;
  std::vector<MendRefusal> refusal;
  // The counts that place the values in the file.
  std::int64_t sector_count = 0;
  std::int64_t wall_count = 0;

  int mendable() const;
  // The values of the steps that mend the problems at these indexes, each step once,
  // in the order of `values`.
  std::vector<MendValue> values_for(const std::vector<std::size_t>& problems) const;
};

// Plans the mends of the map in `file` (a working copy, whose true header stands
// beside it) or in memory; `before.read_error` when the file cannot be read.
MapMends plan_mends(RecordFile& file, const std::array<std::uint8_t, 22>& true_header);
MapMends plan_mends_bytes(std::string_view bytes);
// The map file itself (its own first 22 bytes).
MapMends plan_mends_file(RecordFile& file);

// Sets the values in a map's bytes (where each lies follows from the header's counts).
void set_mend_values(std::string& bytes, const std::vector<MendValue>& values);
// Sets those of `mends.values` that fall in the `size` bytes at `data`, which hold the
// map's bytes from `offset`: a mended copy written piece by piece.
void set_mend_values_at(const MapMends& mends,
                        std::int64_t offset,
                        std::uint8_t* data,
                        std::size_t size);

// "nextwall: 40 -> 41: the wall along it in reverse" is made of these.
std::string_view mend_reason(MendWhy why);
std::string_view refusal_reason(MendRefusal refusal);
// "PATH: wall 12 nextwall: 40 -> 41: the wall along it in reverse"
std::string mend_line(std::string_view path, const MendValue& value);
// What the mend of problem `problem` of `before` sets, for the check list, naming the
// objects other than the problem's: "nextwall 41, nextsector 7 (the wall along it in
// reverse); wall 41: nextwall 12, nextsector 3"; "" when it has none.
std::string mend_step_text(const MapMends& mends, std::size_t problem);
// "52 values of 30 walls and 4 sprites"
std::string mend_count_text(const std::vector<MendValue>& values);

}  // namespace quarrix
