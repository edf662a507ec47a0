/*
 * Turns the raw lotag and hitag numbers of sectors, walls and sprites into words, and decides
 * which of them link objects through a shared channel. An object's type and tile numbers select a
 * rule, and the constant tables near the top supply the names. tag_meaning builds the full text
 * for one tag, while role_words names the object itself as pieces that a caller can write without
 * building a string. is_channel_tag and channel_word repeat the channel part of those rules
 * without making text, because the index and the row of the tag field ask them often. The two
 * paths hold no shared state, so a change to a channel rule has to be made in both.
 */
#include "document/tag_meanings.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "document/tile_names.h"
#include "platform/joined_text.h"

namespace quarrix {

namespace {

// The game's facts below (tile numbers, sector types, kinds of effect and what each tag
// of the special sprites does) are taken from its source as released under the GNU GPL
// (the reading of tags at level start, the switches, activators and sector operations)
// and from the public level-design references of the time; the words are ours.

constexpr int k_sector_effector = 1, k_activator = 2, k_touch_plate = 3, k_locked_activator = 4,
              k_music_and_sound = 5, k_locator = 6, k_cycler = 7, k_master_switch = 8,
              k_respawn = 9, k_speed = 10;
constexpr int k_nuke_button = 142, k_camera = 621, k_view_screen = 502, k_view_screen_2 = 499;

// Flags added on top of a sector type: 16404 is 16384 + 20, type 20 with the locked bit set. They
// are masked off before the type is looked up.
constexpr int k_locked_bit = 16384, k_open_bit = 32768;

struct Named {
  int value;
  std::string_view name;
};

// The entry with the largest value must stay last, since the lookup array below takes its size
// from it.
constexpr std::array<Named, 19> k_sector_types = {{
    {1, "above water"},
    {2, "underwater"},
    {9, "sliding split door"},
    {15, "elevator transport"},
    {16, "platform that moves down"},
    {17, "platform that moves up"},
    {18, "elevator that moves down"},
    {19, "elevator that moves up"},
    {20, "door that opens upward"},
    {21, "door that opens downward"},
    {22, "door that splits up and down"},
    {23, "swinging door"},
    {25, "sliding door"},
    {26, "split sliding door"},
    {27, "stretching bridge"},
    {28, "drop floor"},
    {29, "teeth door"},
    {30, "rising and turning bridge"},
    {31, "two-way train"},
}};

// The same by type, for a name found in one step (row 23 names a sector's type for each
// holder of a channel on every key).
constexpr auto k_sector_type_names = [] {
  // Indexed by the type itself, so 32 slots for types 0 to 31. Numbers missing from the list, such
  // as 3 or 24, keep an empty view, which callers read as no name.
  std::array<std::string_view, k_sector_types.back().value + 1> names{};
  for (const Named& n : k_sector_types)
    names[static_cast<std::size_t>(n.value)] = n.name;
  return names;
}();

// The position in this list is the effector's lotag, so an entry added or removed in the middle
// would rename all that follow. The empty texts hold places 34 and 35 so that "shooter" stays at
// 36.
constexpr std::array<std::string_view, 37> k_effects = {
    "rotating sector",
    "pivot of a rotating sector",
    "earthquake",
    "lights out when shot",
    "flickering lights",
    "boss creature",
    "subway engine",
    "transporter",
    "lights of an up-opening door",
    "lights of a down-opening door",
    "door that closes by itself",
    "swinging door",
    "light switch",
    "explosive",
    "subway car",
    "sliding door",
    "reactor",
    "elevator transport",
    "floor or ceiling moving in steps",
    "ceiling lowered by a shot",
    "stretching bridge",
    "drop floor",
    "teeth door",
    "transporter exit",
    "conveyor belt",
    "piston",
    "escalator",
    "demo camera",
    "lightning",
    "waves",
    "two-way train",
    "rising or falling floor",
    "rising or falling ceiling",
    "earthquake debris",
    "",  // 34 and 35: not named here
    "",
    "shooter",
};

// Switches: the first tile and how many tiles (states) follow it. Their lotag is the
// channel they send on.
struct Switch {
  int picnum;
  int states;
};
// Keep these in ascending order of tile: switch_of takes its quick bounds from the first and last
// entries.
constexpr std::array<Switch, 19> k_switches = {{
    {130, 2},   // ACCESSSWITCH
    {132, 2},   // SLOTDOOR
    {134, 2},   // LIGHTSWITCH
    {136, 2},   // SPACEDOORSWITCH
    {138, 2},   // SPACELIGHTSWITCH
    {140, 2},   // FRANKENSTINESWITCH
    {146, 4},   // MULTISWITCH
    {162, 2},   // DIPSWITCH
    {164, 2},   // DIPSWITCH2
    {166, 2},   // TECHSWITCH
    {168, 2},   // DIPSWITCH3
    {170, 2},   // ACCESSSWITCH2
    {712, 2},   // LIGHTSWITCH2
    {860, 2},   // POWERSWITCH1
    {862, 2},   // LOCKSWITCH1
    {864, 2},   // POWERSWITCH2
    {1111, 2},  // HANDSWITCH
    {1122, 2},  // PULLSWITCH
    {1142, 2},  // ALIENSWITCH
}};
// Switches whose hitag says the position they must be in, not a sound.
constexpr std::array<int, 3> k_combination_switches = {162, 166, 1142};

// Wall tiles that act as a switch with their lotag: the door tiles.
constexpr std::array<int, 22> k_door_tiles = {150,  151,  152,  153,  154,  155, 156, 157,
                                              158,  159,  395,  447,  448,  449, 717, 781,
                                              1102, 1144, 1169, 1178, 1179, 4391};
// Wall tiles whose lotag is the channel of the lights that go out when they are shot.
constexpr std::array<int, 6> k_light_tiles = {120, 122, 124, 701, 703, 705};
// Masked wall tiles of force fields, switched off by their lotag's channel.
constexpr std::array<int, 4> k_force_fields = {230, 663, 664, 665};

template <std::size_t N>
bool holds(const std::array<int, N>& tiles, int picnum) {
  return std::find(tiles.begin(), tiles.end(), picnum) != tiles.end();
}

// The first tile of the switch that `picnum` is a state of, or -1.
int switch_of(int picnum) {
  // The upper bound counts on the last switch having two states: 1142 + 1 is the highest tile let
  // through. A last entry with more states would need a wider bound here.
  if (picnum < k_switches.front().picnum || picnum > k_switches.back().picnum + 1)
    return -1;  // most tiles: asked on every key of row 23
  // Tile 148 lies in 146 to 149 and so gives 146. Tile 142 falls in the gap after 140 and 141,
  // gives -1, and is left to the sprite rules.
  for (const Switch& s : k_switches)
    if (picnum >= s.picnum && picnum < s.picnum + s.states)
      return s.picnum;
  return -1;
}

std::string number(std::string_view word, std::int32_t value) {
  return std::string(word) + " " + std::to_string(value);
}

// The final true marks the tag as a link. A value of 0 may be passed in: tag_meaning drops the
// result afterwards.
TagMeaning channel(std::int32_t value) {
  return {number("channel", value), "channel", true};
}

TagMeaning switch_tag(int picnum, std::int32_t value, bool hitag) {
  if (!hitag) {
    // 65535 in a switch's lotag ends the level instead of naming a channel, so is_channel_tag
    // excludes the same value.
    if (value == 65535)
      return {"end of level", "exit", false};
    return channel(value);
  }
  // The list holds first tiles only, so the tile is reduced to its switch first: 163 becomes 162
  // and matches. Here 0 is a real setting, not an absent tag.
  if (holds(k_combination_switches, switch_of(picnum)))
    return {value == 0 ? "right when not flipped" : "right when flipped", "position", false};
  return {value == 0 ? "the usual sound" : number("sound", value), "sound", false};
}

// The lotag picks the effect, and the effect decides what the hitag is: a delay for 10, a step for
// 18, otherwise a channel. is_channel_tag tests the same two numbers.
TagMeaning effector_tag(const TaggedObject& o, bool hitag) {
  if (!hitag) {
    const std::string_view name = effect_name(o.lotag);
    return {std::string(name), "effect", false};
  }
  if (o.lotag == 10)
    return {number("delay", o.hitag), "delay", false};
  if (o.lotag == 18)
    return {number("step", o.hitag), "step", false};
  return channel(o.hitag);
}

// Reached only for sprites that are neither effectors nor switches, as tag_meaning sorts those out
// first. A tile not listed gives an empty meaning, so its tag is shown as a bare number.
TagMeaning sprite_lotag(const TaggedObject& o) {
  const std::int32_t v = o.lotag;
  switch (o.picnum) {
    case k_activator:
    case k_touch_plate:
    case k_locked_activator:
    case k_master_switch:
    case k_respawn:
      return channel(v);
    case k_music_and_sound:
      // Values from 1000 to 1999 are an echo with the offset taken off: 1100 reads "echo 100",
      // while 2000 is "sound 2000".
      return {v >= 1000 && v < 2000 ? number("echo", v - 1000) : number("sound", v), "sound",
              false};
    case k_locator:
      return {number("stop", v), "stop", false};
    case k_cycler:
      return {number("phase", v), "phase", false};
    case k_speed:
      return {number("speed", v), "speed", false};
    case k_camera:
      // Worded as a camera but marked as a channel, so that a view screen with the same number in
      // its hitag is listed among the linked partners.
      return {number("camera", v), "channel", true};
    case k_nuke_button:
      return {number("secret level", v), "level", false};
    default:
      return {};
  }
}

// The counterpart of sprite_lotag, with the same tiles often using their two tags for different
// things: a respawn sprite listens on its lotag and holds the tile to spawn in its hitag.
TagMeaning sprite_hitag(const TaggedObject& o) {
  const std::int32_t v = o.hitag;
  switch (o.picnum) {
    case k_activator:
      return {v == 1   ? "only while its sector is shut"
              : v == 2 ? "only while its sector is open"
                       : "whatever its sector's state",
              "when", false};
    case k_touch_plate:
      return {v == 0 ? "every time" : joined({"works ", std::to_string(v), " times"}), "times",
              false};
    case k_music_and_sound:
      return {number("second sound or range", v), "sound", false};
    case k_cycler:
      return channel(v);
    case k_master_switch:
      return {number("delay", v), "delay", false};
    case k_respawn: {
      // The hitag is itself a tile number; one without a name is shown as the number.
      const std::string_view name = tile_name(v);
      return {name.empty() ? number("spawns tile", v) : joined({"spawns ", name}), "spawn", false};
    }
    case k_view_screen:
    case k_view_screen_2:
      return {number("camera", v), "channel", true};
    default:
      return {};
  }
}

// The order of the tests matters: a switch tile gives meaning to both tags, so it must be settled
// before the hitag of other walls is dismissed. Doors and lights are known by picnum, force fields
// and mirrors by overpicnum.
TagMeaning wall_tag(const TaggedObject& o, bool hitag) {
  if (switch_of(o.picnum) >= 0)
    return switch_tag(o.picnum, hitag ? o.hitag : o.lotag, hitag);
  if (hitag)
    return {};
  if (holds(k_door_tiles, o.picnum))
    return channel(o.lotag);
  if (holds(k_light_tiles, o.picnum) || holds(k_force_fields, o.overpicnum))
    return channel(o.lotag);
  if (o.overpicnum == 560)  // MIRROR: a sound when used
    return {number("sound", o.lotag), "sound", false};
  return {};
}

// What a sector's lotag makes it, none for a value without meaning.
RoleWords sector_lotag_words(std::int32_t v) {
  RoleWords r;
  // The whole values come before the flag bits, because 32767 contains the locked bit and 65535
  // and 65534 contain both bits. Taken apart as flags they would leave 16383 or 16382, which have
  // no type name.
  if (v == 32767) {
    r.words[0] = "secret place";
  } else if (v == 65535) {
    r.words[0] = "end of level";
  } else if (v == 65534) {
    r.words[0] = "end of level after a pause";
  } else if (v >= 10000 && v < 16383) {
    r.words[0] = "sound on entering: ";
    // The sound is what remains above 10000, so 10005 gives sound 5. The number goes after the
    // words wherever the pieces are joined.
    r.number = v - 10000;
  } else {
    // For 49172 the mask leaves 20, and the two bits then add ", locked" and ", open". When the
    // remaining type has no name the function returns with no words at all, so the flags are not
    // shown alone.
    r.words[0] = sector_type_name(v & ~(k_locked_bit | k_open_bit));
    if (r.words[0].empty())
      return r;
    if ((v & k_locked_bit) != 0)
      r.words[1] = ", locked";
    if ((v & k_open_bit) != 0)
      r.words[2] = ", open";
  }
  return r;
}

// Joins the pieces in the order tag_text_into writes them, words first and number last, so both
// show the same role.
std::string words_text(const RoleWords& r) {
  std::string text;
  for (const std::string_view w : r.words)
    text += w;
  if (r.number)
    text += std::to_string(*r.number);
  return text;
}

TagMeaning sector_tag(const TaggedObject& o, bool hitag) {
  if (!hitag)
    return {words_text(sector_lotag_words(o.lotag)), "type", false};
  // With a lotag of 65534 the hitag is a sound, not a channel; is_channel_tag makes the same
  // exception.
  if (o.lotag == 65534)
    return {number("sound", o.hitag), "sound", false};
  return channel(o.hitag);
}

}  // namespace

// The field numbers are those from_record in tag_index.cpp reads from the map. Both must change
// together, or an object being edited would be judged differently from the same object in the
// index.
TaggedObject tagged_object(ObjectType type, int number, const ObjectFields& fields) {
  TaggedObject o;
  o.type = type;
  o.number = number;
  if (type == ObjectType::wall) {
    o.picnum = fields[7];
    o.overpicnum = fields[8];
  } else if (type == ObjectType::sprite) {
    o.picnum = fields[5];
  }
  o.lotag = fields[tag_field(type, false)];
  o.hitag = fields[tag_field(type, true)];
  return o;
}

// Sectors and sprites share field 21 for the lotag, walls use 15, and the hitag is the next field
// in each case.
int tag_field(ObjectType type, bool hitag) {
  const int lotag = type == ObjectType::wall ? 15 : 21;
  return hitag ? lotag + 1 : lotag;
}

bool is_tag_field(ObjectType type, int field) {
  return field == tag_field(type, false) || field == tag_field(type, true);
}

std::string_view sector_type_name(int type) {
  if (type < 0 || static_cast<std::size_t>(type) >= k_sector_type_names.size())
    return {};
  return k_sector_type_names[static_cast<std::size_t>(type)];
}

std::string_view effect_name(int lotag) {
  if (lotag < 0 || static_cast<std::size_t>(lotag) >= k_effects.size())
    return {};
  return k_effects[static_cast<std::size_t>(lotag)];
}

// The type is settled before the tile, since a sector's meaning does not depend on picnum.
// Effectors and switches have rules for both tags, so they are picked out before the general
// sprite tables.
TagMeaning tag_meaning(const TaggedObject& o, bool hitag) {
  const std::int32_t value = hitag ? o.hitag : o.lotag;
  TagMeaning m;
  if (o.type == ObjectType::sector) {
    m = sector_tag(o, hitag);
  } else if (o.type == ObjectType::wall) {
    m = wall_tag(o, hitag);
  } else if (o.picnum == k_sector_effector) {
    m = effector_tag(o, hitag);
  } else if (switch_of(o.picnum) >= 0) {
    m = switch_tag(o.picnum, value, hitag);
  } else {
    m = hitag ? sprite_hitag(o) : sprite_lotag(o);
  }
  // A channel of 0 links nothing.
  if (m.channel && value == 0)
    return {};
  return m;
}

// Gives just the word that tag_meaning puts before the number. It is meant for a tag that
// is_channel_tag has accepted; for others it still answers "channel".
std::string_view channel_word(const TaggedObject& o, bool hitag) {
  if (o.type != ObjectType::sprite)
    return "channel";
  if (hitag)
    return o.picnum == k_view_screen || o.picnum == k_view_screen_2 ? "camera" : "channel";
  return o.picnum == k_camera ? "camera" : "channel";
}

// Must agree with the channel flag of tag_meaning for every object: the index builds its channel
// list from this answer, while partners puts linked objects first by that flag. If they differed,
// the row and the partner list would disagree about who is linked.
bool is_channel_tag(const TaggedObject& o, bool hitag) {
  const std::int32_t value = hitag ? o.hitag : o.lotag;
  if (value == 0)
    return false;
  if (o.type == ObjectType::sector)
    return hitag && o.lotag != 65534;
  // Comes before the wall test because switch tiles work alike on walls and sprites. Their hitag
  // is a sound or a position, so only the lotag can link.
  if (switch_of(o.picnum) >= 0)
    return !hitag && value != 65535;
  if (o.type == ObjectType::wall)
    return !hitag && (holds(k_door_tiles, o.picnum) || holds(k_light_tiles, o.picnum) ||
                      holds(k_force_fields, o.overpicnum));
  if (o.picnum == k_sector_effector)
    return hitag && o.lotag != 10 && o.lotag != 18;
  if (hitag)
    return o.picnum == k_cycler || o.picnum == k_view_screen || o.picnum == k_view_screen_2;
  return o.picnum == k_activator || o.picnum == k_touch_plate || o.picnum == k_locked_activator ||
         o.picnum == k_master_switch || o.picnum == k_respawn || o.picnum == k_camera;
}

RoleWords role_words(const TaggedObject& o) {
  if (o.type == ObjectType::sector)
    return sector_lotag_words(o.lotag);
  RoleWords r;
  const int sw = switch_of(o.picnum);
  // Each state of a switch is named after its first tile, so 147 to 149 carry the name of 146.
  const std::string_view name = tile_name(sw >= 0 ? sw : o.picnum);
  if (o.type == ObjectType::wall) {
    // A plain wall gets no words, even if its tile has a name, so its texts show just the wall and
    // its number. A force field is named by its overpicnum, and only when the wall's own tile did
    // not decide.
    if (sw >= 0 || holds(k_door_tiles, o.picnum) || holds(k_light_tiles, o.picnum))
      r.words[0] = name;
    else if (holds(k_force_fields, o.overpicnum))
      r.words[0] = tile_name(o.overpicnum);
    return r;
  }
  r.words[0] = name;
  if (o.picnum == k_sector_effector) {
    // The space separates the name from the number, because the pieces are joined with nothing
    // between them: "SECTOREFFECTOR 20".
    r.words[1] = " ";
    r.number = o.lotag;
  }
  return r;
}

std::string object_role(const TaggedObject& o) {
  return words_text(role_words(o));
}

}  // namespace quarrix
