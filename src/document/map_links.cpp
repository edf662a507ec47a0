/*
 * Finds where an object's link fields lead and words the answer for the user. Field names decide
 * which type a link points to, and the header's object counts decide whether its value names an
 * existing object. A field that is no link leads to the object's parent, which for a wall means
 * searching the document's table of sector walls. Field values come from the caller, so nothing
 * here depends on which object the document has loaded.
 */
#include "document/map_links.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace quarrix {

namespace {

enum class Target { none, wall, sector, sprite };

Target target_of(ObjectType type, int field) {
  const std::string_view name = field_name(type, field);
  if (type == ObjectType::sector)
    return name == "wallptr" ? Target::wall : Target::none;
  if (type == ObjectType::wall) {
    if (name == "point2" || name == "nextwall")
      return Target::wall;
    return name == "nextsector" ? Target::sector : Target::none;
  }
  if (name == "sectnum")
    return Target::sector;
  return name == "owner" ? Target::sprite : Target::none;
}

// Target::none would come out as sprite, so callers rule it out first.
ObjectType type_of(Target t) {
  return t == Target::wall     ? ObjectType::wall
         : t == Target::sector ? ObjectType::sector
                               : ObjectType::sprite;
}

int field_number(ObjectType type, std::string_view name) {
  for (int f = 1; f <= field_count(type); ++f) {
    if (field_name(type, f) == name)
      return f;
  }
  // Fields number from 1, which leaves 0 free to mean that the type has no such field.
  return 0;
}

// The field a step selects: the one of the same name when the target type has it.
int landing_field(ObjectType from_type, int from_field, ObjectType to_type) {
  // A step from a wall's point2 lands on point2 of the next wall, so repeating it walks along the
  // chain. Without a field of that name the first one is selected.
  const int same = field_number(to_type, field_name(from_type, from_field));
  return same != 0 ? same : 1;
}

std::string range_text(const MapHeader& header, ObjectType type) {
  const int count = object_count(header, type);
  // Without this case an empty type would read "0 to -1".
  if (count <= 0)
    return "there are no " + std::string(type_name_lower(type)) + "s";
  return "0 to " + std::to_string(count - 1);
}

// A link value that names no object: -1 or beyond the objects.
std::string bad_link_message(const MapHeader& header,
                             ObjectType type,
                             int field,
                             Target t,
                             int value) {
  const std::string name(field_name(type, field));
  if (value == -1) {
    if (t == Target::sprite)
      return name + " is -1: this sprite has no owner";
    if (type == ObjectType::wall)
      return name + " is -1: a white wall has no other side";
  }
  // With 10 walls, a value of 12 is answered with the range 0 to 9.
  const ObjectType to = type_of(t);
  return name + " is " + std::to_string(value) + ": not a " + std::string(type_name_lower(to)) +
         " (" + range_text(header, to) + ")";
}

bool in_range(const MapHeader& header, ObjectType type, int value) {
  // A count of zero or less puts every value out of range.
  return value >= 0 && value < object_count(header, type);
}

}  // namespace

bool is_link_field(ObjectType type, int field) {
  return target_of(type, field) != Target::none;
}

int sector_of_wall(MapDocument& doc, int wall) {
  const SectorWallTable& table = doc.sector_walls();
  const std::vector<SectorWalls>& sectors = table.sectors;
  // The end is exclusive: first 4 and count 3 hold walls 4, 5 and 6, and a count of 0 holds none.
  const auto holds = [wall](const SectorWalls& s) {
    return wall >= s.first && wall < s.first + s.count;
  };
  // The binary search relies on ascending starts. For starts 0, 4 and 9, wall 5 stops at the
  // sector starting at 9, and the one before it is tested. Among equal starts the last is tested;
  // in an ordered table the earlier ones hold no walls.
  if (table.in_order) {
    // No two sectors share a wall: only the last sector beginning at or before it can
    // hold it.
    const auto after = std::upper_bound(sectors.begin(), sectors.end(), wall,
                                        [](int w, const SectorWalls& s) { return w < s.first; });
    if (after == sectors.begin() || !holds(*(after - 1)))
      return -1;
    return static_cast<int>(after - 1 - sectors.begin());
  }
  // Sectors may overlap in a table out of order; the lowest number that holds the wall wins.
  for (std::size_t s = 0; s < sectors.size(); ++s) {
    if (holds(sectors[s]))
      return static_cast<int>(s);
  }
  return -1;
}

LinkStep follow_field(MapDocument& doc,
                      ObjectType type,
                      int n,
                      const ObjectFields& fields,
                      int field) {
  const MapHeader& header = doc.map_header;
  LinkStep step;
  const Target t = target_of(type, field);
  if (t != Target::none) {
    const int value = fields[field];
    const ObjectType to = type_of(t);
    // Checked before the step is returned, so a successful step names an object that the header
    // counts.
    if (!in_range(header, to, value)) {
      step.message = bad_link_message(header, type, field, t, value);
      return step;
    }
    return {true, to, value, landing_field(type, field, to), ""};
  }
  // Not a link: up to the parent.
  if (type == ObjectType::wall) {
    const int s = sector_of_wall(doc, n);
    if (s < 0) {
      step.message = "wall " + std::to_string(n) + " belongs to no sector";
      return step;
    }
    return {true, ObjectType::sector, s, 1, ""};
  }
  // Walls have returned above, leaving sectors and sprites. Both names are link fields of their
  // type, so the nested call takes the link branch and goes no deeper. A bad value is reported
  // under the parent field's name, not the selected one.
  const int link_field = field_number(type, type == ObjectType::sector ? "wallptr" : "sectnum");
  step = follow_field(doc, type, n, fields, link_field);
  return step;
}

std::string link_text(MapDocument& doc, ObjectType type, const ObjectFields& fields, int field) {
  const Target t = target_of(type, field);
  if (t == Target::none)
    return "";
  const MapHeader& header = doc.map_header;
  const int value = fields[field];
  const ObjectType to = type_of(t);
  if (!in_range(header, to, value)) {
    if (value == -1)
      return t == Target::sprite ? "-> none: no owner" : "-> none: no other side";
    return "-> " + std::to_string(value) + ": not a " + std::string(type_name_lower(to)) + " (" +
           range_text(header, to) + ")";
  }
  std::string text = "-> " + std::string(type_name_lower(to)) + " " + std::to_string(value);
  // Only wall targets need the sector lookup; other links are complete with type and number.
  if (t == Target::wall) {
    const int s = sector_of_wall(doc, value);
    text += s < 0 ? " of no sector" : " of sector " + std::to_string(s);
  }
  return text;
}

}  // namespace quarrix
