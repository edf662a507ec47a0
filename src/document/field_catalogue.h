#pragma once

#include <string_view>

namespace quarrix {

// Object types as `current_type` numbers them.
constexpr int k_sector = 1;
constexpr int k_wall = 2;
constexpr int k_sprite = 3;
constexpr int k_max_fields = 23;
constexpr int k_header_entries = 9;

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

// Type table; `type` is 1..3, `field` is 1..field_count(type). Anything else is a
// fault of the caller.
int field_count(int type);
int record_size(int type);
std::string_view type_name_lower(int type);
std::string_view type_name_upper(int type);
const FieldInfo& field_info(int type, int field);
std::string_view field_name(int type, int field);
int field_width(int type, int field);
bool field_signed(int type, int field);
// Offset of a field inside its record, the sum of the widths before it.
int field_offset(int type, int field);

const HeaderEntryInfo& header_info(int entry);  // 1..9
std::string_view header_name(int entry);

}  // namespace quarrix
