#pragma once

#include <array>
#include <string_view>

namespace quarrix {

// The object types, numbered as the map stores them one after the other.
enum class ObjectType { sector = 1, wall = 2, sprite = 3 };
// Every type, in the map's order.
inline constexpr std::array<ObjectType, 3> k_object_types = {ObjectType::sector, ObjectType::wall,
                                                             ObjectType::sprite};
// 1 for sectors, 2 for walls, 3 for sprites.
constexpr int type_number(ObjectType type) {
  return static_cast<int>(type);
}
// The type after `type`; the sectors come after the sprites.
constexpr ObjectType next_type(ObjectType type) {
  return static_cast<ObjectType>(type_number(type) % 3 + 1);
}
constexpr int k_max_fields = 23;
constexpr int k_header_entries = 9;
// The header entries the program names (the catalogue's order).
constexpr int k_mapversion_entry = 1, k_cursectnum_entry = 6, k_numsectors_entry = 7,
              k_numwalls_entry = 8, k_numsprites_entry = 9;

struct FieldInfo {
  std::string_view name;
  int width;  // bytes: 1, 2 or 4
  bool is_signed;
};

struct HeaderEntryInfo {
  std::string_view name;
  int position;  // byte position counted from 1; 0 for the computed entries 8 and 9
  int width;
  bool is_signed;
};

// Type table; `type` is one of the three, `field` is 1..field_count(type). Anything else
// is a fault of the caller.
int field_count(ObjectType type);
int record_size(ObjectType type);
std::string_view type_name_lower(ObjectType type);
std::string_view type_name_upper(ObjectType type);
const FieldInfo& field_info(ObjectType type, int field);
std::string_view field_name(ObjectType type, int field);
int field_width(ObjectType type, int field);
bool field_signed(ObjectType type, int field);
// Offset of a field inside its record, the sum of the widths before it.
int field_offset(ObjectType type, int field);

const HeaderEntryInfo& header_info(int entry);  // 1..9
std::string_view header_name(int entry);

}  // namespace quarrix
