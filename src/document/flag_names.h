#pragma once

#include <cstdint>
#include <string>

#include "document/field_catalogue.h"

namespace quarrix {

// The meanings of the bits of the flag fields: a sector's ceilstat and floorstat, a
// wall's cstat and a sprite's cstat, as level designers name them.

// True for the four flag fields.
bool is_flag_field(ObjectType type, int field);

// The flags a value sets, for row 23 of the browser: "cstat: blocking, masked, one-way",
// "cstat: none". Fits `width` columns: when the names are too many, the last ones give
// way to "...", but set reserved bits are always named.
std::string flags_text(ObjectType type, int field, std::int32_t value, int width = 80);

// The bit under the bit editor's cursor (0..15) and whether it is set, for row 23:
// "bit 4: masking wall - on". A bit of a two-bit group names the group's choice:
// "bits 4-5: wall sprite - bit 4 on".
std::string flag_bit_text(ObjectType type, int field, std::int32_t value, int bit);

}  // namespace quarrix
