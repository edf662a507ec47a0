/*
 * Checks how stat values are put into words: which fields count as flags, the row that lists a
 * value's set flags, and the line about a single bit. The tests are tables of a type, a field
 * number, a value and the exact text expected, so a change of wording in the code has to be made
 * here too. Each row is independent, and no map or state is shared between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/field_catalogue.h"
#include "document/flag_names.h"

namespace quarrix {
namespace {

// Field numbers count from 1 within a type. The same number can mean different fields: 6 is
// floorstat in a sector and cstat in a wall, so a number is used only together with its type.
constexpr int k_ceilstat = 5, k_floorstat = 6, k_wall_cstat = 6, k_sprite_cstat = 4;

// Goes through every field of every type, so a field wrongly taken for flags fails as well as a
// stat field that is missed.
TEST(FlagFields, AreTheFourStatFieldsOnly) {
  for (const ObjectType type : k_object_types) {
    for (int f = 1; f <= field_count(type); ++f) {
      const bool expected = (type == ObjectType::sector && (f == k_ceilstat || f == k_floorstat)) ||
                            (type == ObjectType::wall && f == k_wall_cstat) ||
                            (type == ObjectType::sprite && f == k_sprite_cstat);
      EXPECT_EQ(is_flag_field(type, f), expected) << type_name_lower(type) << " " << f;
    }
  }
}

// One value and its whole row of text. The same sixteen bits may come signed or unsigned: all of
// them set is -1 in the cstat rows and 65535 in the floorstat row.
struct FlagsRow {
  ObjectType type;
  int field;
  std::int32_t value;
  const char* expected;
};

// Every flag field with 0, each single bit, all bits, and reserved bits.
TEST(FlagsText, NamesTheSetFlags) {
  // Adjacent reserved bits join into a range while separate ones stay apart: bits 10, 12 and 13
  // give "reserved 10, 12-13". Bits 4-5 of a sprite and 7-8 of a sector are read together as one
  // number, so 3 << 7 is "reverse translucent" and not two names. The sprite value -32768 has bit
  // 15 alone set.
  const FlagsRow rows[] = {
      {ObjectType::wall, k_wall_cstat, 0, "cstat: none"},
      {ObjectType::wall, k_wall_cstat, 1 << 0, "cstat: blocking"},
      {ObjectType::wall, k_wall_cstat, 1 << 1, "cstat: swap bottoms"},
      {ObjectType::wall, k_wall_cstat, 1 << 2, "cstat: bottom-aligned"},
      {ObjectType::wall, k_wall_cstat, 1 << 3, "cstat: x-flip"},
      {ObjectType::wall, k_wall_cstat, 1 << 4, "cstat: masked"},
      {ObjectType::wall, k_wall_cstat, 1 << 5, "cstat: one-way"},
      {ObjectType::wall, k_wall_cstat, 1 << 6, "cstat: hitscan-blocking"},
      {ObjectType::wall, k_wall_cstat, 1 << 7, "cstat: translucent"},
      {ObjectType::wall, k_wall_cstat, 1 << 8, "cstat: y-flip"},
      {ObjectType::wall, k_wall_cstat, 1 << 9, "cstat: reverse translucent"},
      {ObjectType::wall, k_wall_cstat, 1 << 10, "cstat: reserved 10"},
      {ObjectType::wall, k_wall_cstat, 1 + 16 + 32, "cstat: blocking, masked, one-way"},
      {ObjectType::wall, k_wall_cstat, (1 << 10) | (1 << 12) | (1 << 13) | 1,
       "cstat: blocking, reserved 10, 12-13"},
      // Signed -1 is all sixteen bits: too many names for a row, the reserved bits stay.
      {ObjectType::wall, k_wall_cstat, -1,
       "cstat: blocking, swap bottoms, bottom-aligned, x-flip, ..., reserved 10-15"},
      {ObjectType::sprite, k_sprite_cstat, 0, "cstat: none"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 0, "cstat: blocking"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 1, "cstat: translucent"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 2, "cstat: x-flip"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 3, "cstat: y-flip"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 4, "cstat: wall sprite"},
      {ObjectType::sprite, k_sprite_cstat, 2 << 4, "cstat: floor sprite"},
      // The two bits' fourth choice is not a reserved bit: the names must not meet.
      {ObjectType::sprite, k_sprite_cstat, 3 << 4, "cstat: sprite kind 3"},
      {ObjectType::sprite, k_sprite_cstat, -1,
       "cstat: blocking, translucent, x-flip, y-flip, sprite kind 3, ..., reserved 10-14"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 6, "cstat: one-sided"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 7, "cstat: real centred"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 8, "cstat: hitscan-blocking"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 9, "cstat: reverse translucent"},
      {ObjectType::sprite, k_sprite_cstat, 1 << 11, "cstat: reserved 11"},
      {ObjectType::sprite, k_sprite_cstat, -32768, "cstat: invisible"},
      {ObjectType::sprite, k_sprite_cstat, 1 | (1 << 4) | (1 << 6),
       "cstat: blocking, wall sprite, one-sided"},
      {ObjectType::sector, k_ceilstat, 0, "ceilstat: none"},
      {ObjectType::sector, k_ceilstat, 1 << 0, "ceilstat: parallaxing"},
      {ObjectType::sector, k_ceilstat, 1 << 1, "ceilstat: sloped"},
      {ObjectType::sector, k_ceilstat, 1 << 2, "ceilstat: swap x and y"},
      {ObjectType::sector, k_ceilstat, 1 << 3, "ceilstat: double smooshiness"},
      {ObjectType::sector, k_ceilstat, 1 << 4, "ceilstat: x-flip"},
      {ObjectType::sector, k_ceilstat, 1 << 5, "ceilstat: y-flip"},
      {ObjectType::sector, k_ceilstat, 1 << 6, "ceilstat: aligned to first wall"},
      {ObjectType::sector, k_ceilstat, 1 << 7, "ceilstat: masked"},
      {ObjectType::sector, k_ceilstat, 2 << 7, "ceilstat: translucent"},
      {ObjectType::sector, k_ceilstat, 3 << 7, "ceilstat: reverse translucent"},
      {ObjectType::sector, k_ceilstat, 1 << 9, "ceilstat: reserved 9"},
      {ObjectType::sector, k_floorstat, 2 | 1 << 7, "floorstat: sloped, masked"},
      {ObjectType::sector, k_floorstat, 65535,
       "floorstat: parallaxing, sloped, swap x and y, ..., reserved 9-15"},
  };
  for (const FlagsRow& r : rows) {
    const std::string text = flags_text(r.type, r.field, r.value);
    EXPECT_EQ(text, r.expected) << type_name_lower(r.type) << " value " << r.value;
    // No width is passed above, so this holds the default row to 80 characters. The floorstat row
    // for 65535 takes 64; the next name, "double smooshiness" with its comma and space, would make
    // it 84, so dots stand there instead.
    EXPECT_LE(text.size(), 80u) << text;
  }
}

TEST(FlagsText, ANarrowRowKeepsTheReservedBits) {
  // The dots and the reserved bit take 23 characters of the 30, and "blocking, " would need 10
  // more, so no name is left.
  EXPECT_EQ(flags_text(ObjectType::wall, k_wall_cstat, 1 | 2 | (1 << 14), 30),
            "cstat: ..., reserved 14");
  // This text is 29 characters long and fits without dots.
  EXPECT_EQ(flags_text(ObjectType::wall, k_wall_cstat, 1 | 2, 30), "cstat: blocking, swap bottoms");
  // Keeping "swap bottoms" before the dots would take 34 characters, so the row stops after the
  // first name.
  EXPECT_EQ(flags_text(ObjectType::wall, k_wall_cstat, 1 | 2 | 4, 30), "cstat: blocking, ...");
}

// A value, the bit asked about and the line expected for it. The bit is given by its number, not
// as a mask.
struct BitRow {
  ObjectType type;
  int field;
  std::int32_t value;
  int bit;
  const char* expected;
};

// A bit that belongs to a two-bit choice is described by the whole choice, followed by its own
// state. Sprite value 32 has 2 in bits 4-5, so asking for bit 4 gives "floor sprite" with bit 4
// off, and asking for bit 5 gives the same name with bit 5 on. A choice of 0 has a name here,
// "face sprite", though the list of set flags says "none" for it. Some names are also longer than
// in that list, such as "masking wall" for "masked".
TEST(FlagBitText, NamesTheBitUnderTheCursor) {
  const BitRow rows[] = {
      {ObjectType::wall, k_wall_cstat, 16, 4, "bit 4: masking wall - on"},
      {ObjectType::wall, k_wall_cstat, 0, 4, "bit 4: masking wall - off"},
      {ObjectType::wall, k_wall_cstat, 1, 0, "bit 0: blocking - on"},
      {ObjectType::wall, k_wall_cstat, 2, 1, "bit 1: swap bottoms of invisible walls - on"},
      {ObjectType::wall, k_wall_cstat, 0, 9, "bit 9: translucence reversed - off"},
      {ObjectType::wall, k_wall_cstat, 1 << 12, 12, "bit 12: reserved - on"},
      {ObjectType::sprite, k_sprite_cstat, 0, 4, "bits 4-5: face sprite - bit 4 off"},
      {ObjectType::sprite, k_sprite_cstat, 16, 4, "bits 4-5: wall sprite - bit 4 on"},
      {ObjectType::sprite, k_sprite_cstat, 32, 4, "bits 4-5: floor sprite - bit 4 off"},
      {ObjectType::sprite, k_sprite_cstat, 32, 5, "bits 4-5: floor sprite - bit 5 on"},
      {ObjectType::sprite, k_sprite_cstat, -1, 5, "bits 4-5: sprite kind 3 - bit 5 on"},
      {ObjectType::sprite, k_sprite_cstat, -32768, 15, "bit 15: invisible - on"},
      {ObjectType::sprite, k_sprite_cstat, 0, 10, "bit 10: reserved - off"},
      {ObjectType::sector, k_ceilstat, 1, 0, "bit 0: parallaxing - on"},
      {ObjectType::sector, k_floorstat, 64, 6, "bit 6: align to first wall - on"},
      {ObjectType::sector, k_floorstat, 3 << 7, 8, "bits 7-8: reverse translucent - bit 8 on"},
      {ObjectType::sector, k_ceilstat, 1 << 7, 8, "bits 7-8: masked - bit 8 off"},
  };
  for (const BitRow& r : rows)
    EXPECT_EQ(flag_bit_text(r.type, r.field, r.value, r.bit), r.expected)
        << type_name_lower(r.type) << " value " << r.value << " bit " << r.bit;
}

}  // namespace
}  // namespace quarrix
