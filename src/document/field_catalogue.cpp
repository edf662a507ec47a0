/*
 * Describes the layout of the map's records in constant tables and answers questions about names,
 * widths, signs and offsets. A query by type goes through type_info to the type's row; a query by
 * field goes on through field_info, so the range checks stand in one place each. Types, fields and
 * header entries are counted from 1 and become table indexes by taking one off. Nothing here
 * changes at run time, so the calls need no order.
 */
#include "document/field_catalogue.h"

#include <array>
#include <cassert>
#include <span>

namespace quarrix {

namespace {

// The order is that of the bytes in a record: field_offset adds up the widths ahead of a field, so
// a moved, added or resized entry shifts those after it. The widths come to 40 bytes.
constexpr std::array<FieldInfo, 23> k_sector_fields = {{
    {"wallptr", 2, false},     {"wallnum", 2, false},    {"ceilingz", 4, true},
    {"floorz", 4, true},       {"ceilstat", 2, false},   {"floorstat", 2, false},
    {"ceilpicnum", 2, false},  {"ceilheinum", 2, true},  {"ceilshade", 1, true},
    {"ceilpal", 1, false},     {"ceilxpan", 1, false},   {"ceilypan", 1, false},
    {"floorpicnum", 2, false}, {"floorheinum", 2, true}, {"floorshade", 1, true},
    {"floorpal", 1, false},    {"floorxpan", 1, false},  {"floorypan", 1, false},
    {"visibility", 1, true},   {"filler", 1, true},      {"lotag", 2, false},
    {"hitag", 2, false},       {"extra", 2, true},
}};

// The widths come to 32 bytes.
constexpr std::array<FieldInfo, 17> k_wall_fields = {{
    {"x-coord", 4, true},
    {"y-coord", 4, true},
    {"point2", 2, false},
    {"nextwall", 2, true},
    {"nextsector", 2, true},
    {"cstat", 2, true},
    {"picnum", 2, false},
    {"overpicnum", 2, false},
    {"shade", 1, true},
    {"pal", 1, false},
    {"xrepeat", 1, false},
    {"yrepeat", 1, false},
    {"xpanning", 1, false},
    {"ypanning", 1, false},
    {"lotag", 2, false},
    {"hitag", 2, false},
    {"extra", 2, true},
}};

// The widths come to 44 bytes, the largest record; buffers elsewhere that take a record of any
// type have this size.
constexpr std::array<FieldInfo, 23> k_sprite_fields = {{
    {"x-coord", 4, true}, {"y-coord", 4, true},  {"z-coord", 4, true},  {"cstat", 2, true},
    {"picnum", 2, false}, {"shade", 1, true},    {"pal", 1, false},     {"clipdist", 1, false},
    {"filler", 1, false}, {"xrepeat", 1, false}, {"yrepeat", 1, false}, {"xoffset", 1, true},
    {"yoffset", 1, true}, {"sectnum", 2, false}, {"statnum", 2, true},  {"angle", 2, false},
    {"owner", 2, true},   {"xvel", 2, true},     {"yvel", 2, true},     {"zvel", 2, true},
    {"lotag", 2, false},  {"hitag", 2, false},   {"extra", 2, true},
}};

// Each fixed position is the one before plus its width, as 17 + 2 = 19 for cursectnum. The 0 of
// the last two is no place in the file.
constexpr std::array<HeaderEntryInfo, 9> k_header = {{
    {"mapversion", 1, 4, false},
    {"startx", 5, 4, true},
    {"starty", 9, 4, true},
    {"startz", 13, 4, true},
    {"angle", 17, 2, false},
    {"cursectnum", 19, 2, false},
    {"numsectors", 21, 2, false},
    {"numwalls", 0, 2, false},
    {"numsprites", 0, 2, false},
}};

struct TypeInfo {
  std::string_view lower;
  std::string_view upper;
  std::span<const FieldInfo> fields;
  int size;  // of a record
};

// Runs at compile time for k_types, so record_size is a plain table read.
constexpr int sum_of_widths(std::span<const FieldInfo> fields) {
  int size = 0;
  for (const FieldInfo& f : fields)
    size += f.width;
  return size;
}

// The record sizes are asked for at every object a search run writes.
constexpr std::array<TypeInfo, 3> k_types = {{
    {"sector", "SECTOR", k_sector_fields, sum_of_widths(k_sector_fields)},
    {"wall", "WALL", k_wall_fields, sum_of_widths(k_wall_fields)},
    {"sprite", "SPRITE", k_sprite_fields, sum_of_widths(k_sprite_fields)},
}};

// The assert is gone under NDEBUG, so callers must rule out other values first, such as the type
// bits 0 of a header change.
const TypeInfo& type_info(ObjectType type) {
  assert(type_number(type) >= 1 && type_number(type) <= 3);
  return k_types[static_cast<std::size_t>(type_number(type) - 1)];
}

}  // namespace

int field_count(ObjectType type) {
  return static_cast<int>(type_info(type).fields.size());
}

int record_size(ObjectType type) {
  return type_info(type).size;
}

std::string_view type_name_lower(ObjectType type) {
  return type_info(type).lower;
}

std::string_view type_name_upper(ObjectType type) {
  return type_info(type).upper;
}

const FieldInfo& field_info(ObjectType type, int field) {
  const auto& fields = type_info(type).fields;
  assert(field >= 1 && field <= static_cast<int>(fields.size()));
  return fields[static_cast<std::size_t>(field - 1)];
}

std::string_view field_name(ObjectType type, int field) {
  return field_info(type, field).name;
}

int field_width(ObjectType type, int field) {
  return field_info(type, field).width;
}

bool field_signed(ObjectType type, int field) {
  return field_info(type, field).is_signed;
}

// Field 1 gives 0; a wall's cstat, field 6, gives 4 + 4 + 2 + 2 + 2 = 14.
int field_offset(ObjectType type, int field) {
  int offset = 0;
  for (int k = 1; k < field; ++k)
    offset += field_width(type, k);
  return offset;
}

const HeaderEntryInfo& header_info(int entry) {
  assert(entry >= 1 && entry <= 9);
  return k_header[static_cast<std::size_t>(entry - 1)];
}

std::string_view header_name(int entry) {
  return header_info(entry).name;
}

}  // namespace quarrix
