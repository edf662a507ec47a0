#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/field_catalogue.h"
#include "document/map_document.h"

namespace quarrix {

// What the game makes of the lotag and hitag of an object: a sector's type, the kind of
// effect of a sector effector, the channel that links switches, activators and effects.

// An object as far as its tags go.
struct TaggedObject {
  ObjectType type = ObjectType::sector;
  int number = 0;
  std::int32_t picnum = -1;      // a wall's or a sprite's; -1 for a sector
  std::int32_t overpicnum = -1;  // a wall's
  std::int32_t lotag = 0;
  std::int32_t hitag = 0;
};

TaggedObject tagged_object(ObjectType type, int number, const ObjectFields& fields);

// The lotag or hitag field of the type.
int tag_field(ObjectType type, bool hitag);
bool is_tag_field(ObjectType type, int field);

// One tag read as the game reads it. `text` follows "lotag 20: " on row 23 ("" when the
// game gives the value no meaning); `kind` is its one-word sort for the list of partners
// ("channel", "sound", "delay", ...); `channel` when the game links objects through it.
struct TagMeaning {
  std::string text;
  std::string_view kind;
  bool channel = false;
};
TagMeaning tag_meaning(const TaggedObject& object, bool hitag);
// tag_meaning(object, hitag).channel, without making its text: for every key of row 23.
bool is_channel_tag(const TaggedObject& object, bool hitag);
// How tag_meaning names a channel tag's value: "channel", or "camera" for the cameras and
// the screens that show them.
std::string_view channel_word(const TaggedObject& object, bool hitag);

// The name of a sector type (a sector's lotag without its lock and open bits) and of the
// kind of effect a sector effector's lotag picks; "" for a value without one.
std::string_view sector_type_name(int type);
std::string_view effect_name(int lotag);

// What the object is, for a list: "SECTOREFFECTOR 20", "ACTIVATOR", "DIPSWITCH", "door
// that opens upward"; "" when it is nothing the game names.
std::string object_role(const TaggedObject& object);
// The same in pieces, to be written one after another, then the number when there is one
// ("SECTOREFFECTOR", " ", 20): a row takes them without a string made for them.
struct RoleWords {
  std::array<std::string_view, 3> words{};
  std::optional<std::int32_t> number;
};
RoleWords role_words(const TaggedObject& object);

}  // namespace quarrix
