#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/field_catalogue.h"

namespace quarrix {

// The names the game gives its tiles, for the picture fields: a sector's ceilpicnum and
// floorpicnum, a wall's picnum and overpicnum, a sprite's picnum.

// "SECTOREFFECTOR" for 1, "APLAYER" for 1405; "" for a tile the game does not name.
std::string_view tile_name(int picnum);

bool is_picture_field(ObjectType type, int field);

// Row 23 for a picture field: "picnum 1: SECTOREFFECTOR"; "picnum 4000" when the tile has
// no name.
std::string picture_text(ObjectType type, int field, std::int32_t value);

}  // namespace quarrix
