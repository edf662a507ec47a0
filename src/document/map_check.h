#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/map_document.h"

namespace quarrix {

// The map check: what in a map's structure would make an engine index out of bounds
// (errors), what it copes with but often shows wrong (warnings), and what is merely
// worth knowing (information). It only reads.

enum class CheckSeverity : std::uint8_t { error, warning, information };

// What a problem is; together with its values it gives the message.
enum class CheckRule : std::uint8_t {
  short_for_header,      // v0 file size
  wrong_version,         // v0 mapversion
  count_above_limit,     // v0 count, v1 limit, v2 version
  records_cut,           // v0 count, v1 whole records held, v2 file size, v3 size needed
  count_cut,             // v0 file size, v1 size needed
  wallptr_outside,       // v0 wallptr, v1 numwalls
  wallnum_zero,          //
  walls_past_end,        // v0 wallnum, v1 wallptr, v2 numwalls
  walls_overlap,         // v0 first, v1 last, v2 other sector, v3 its first, v4 its last
  walls_without_sector,  // v0 first, v1 last, v2 wallnum/wallptr found, v3 what it would be
  walls_without_any,     // v0 first, v1 last (a map without sectors)
  point2_outside,        // v0 point2, v1 sector, v2 its first wall, v3 its last
  point2_not_a_wall,     // v0 point2, v1 numwalls
  loop_not_closed,       // v0 point2, v1 loop start, v2 a wall no point2 leads to
  nextwall_invalid,      // v0 nextwall, v1 numwalls
  nextsector_invalid,    // v0 nextsector, v1 numsectors
  nextwall_missing,      // v0 nextsector, v1 the wall it should be (-1 unknown)
  nextsector_missing,    // v0 nextwall, v1 the sector it should be (-1 unknown)
  sectnum_invalid,       // v0 sectnum, v1 numsectors
  statnum_invalid,       // v0 statnum
  link_one_sided,        // v0 nextwall, v1 that wall's nextwall
  link_wrong_sector,     // v0 nextsector, v1 nextwall, v2 the sector of that wall
  sides_apart,           // v0 other wall, v1 0: ends / 1: starts, v2..v5 the two points
  few_walls,             // v0 wallnum
  sprite_outside,        // v0 x, v1 y, v2 sectnum, v3 the sector there (-1 none, -2 not sought)
  cursectnum_invalid,    // v0 cursectnum, v1 numsectors, v2 the sector of the start (-1)
  start_outside,         // v0 x, v1 y, v2 cursectnum, v3 the sector there (-1, -2 as above)
  bytes_after_sprites,   // v0 how many
};

// A sector value the check did not look up (there were too many to look up).
inline constexpr std::int64_t k_not_looked_up = -2;

// Where a problem lies: the whole file, a header entry, or a field of an object.
enum class CheckPlace : std::uint8_t { file, header, object };

struct CheckProblem {
  CheckSeverity severity;
  CheckRule rule;
  CheckPlace place;
  ObjectType type;  // objects only
  int object;       // the object's number (objects only)
  int field;        // header entry 1..9, or the object's field number; 0 for the file
  std::array<std::int64_t, 6> values;
};

struct MapCheck {
  // Errors first, then warnings, then information; each in the order of the file.
  std::vector<CheckProblem> problems;
  int errors = 0;
  int warnings = 0;
  int informations = 0;
  // The file could not be read (an errno value); no problem is listed then.
  int read_error = 0;
};

// Limits of the map versions this check knows; false for any other version.
struct MapLimits {
  int sectors;
  int walls;
  int sprites;
};
bool map_limits(std::int64_t version, MapLimits& limits);

// Checks the map in `file`. `true_header`, when given, holds the map's first 22 bytes
// (the working copy's own are not the map's).
MapCheck check_map(RecordFile& file, const std::array<std::uint8_t, 22>* true_header = nullptr);
MapCheck check_map_bytes(std::string_view bytes);
// Opens `path` for reading only; read_error when it cannot be opened or read.
MapCheck check_map_file(const std::string& path);

// "wall 12 point2", "header numwalls", "file".
std::string problem_place(const CheckProblem& p);
std::string_view severity_name(CheckSeverity s);  // "error", "warning", "information"
// What is wrong and what it should be, for a level designer.
std::string problem_message(const CheckProblem& p);
// "PATH: wall 12 point2: error: 9000 is not a wall of sector 3 (walls 10-15)"
std::string problem_line(std::string_view path, const CheckProblem& p);
// "PATH: 2 errors, 31 warnings"
std::string check_summary_line(std::string_view path, const MapCheck& check);

}  // namespace quarrix
