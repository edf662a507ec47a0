#pragma once

#include <string>

#include "document/map_document.h"

namespace quarrix {

// The links between objects that level designers follow: a wall's point2 and nextwall
// lead to walls, its nextsector to a sector, a sector's wallptr to its first wall, a
// sprite's sectnum to its sector and its owner to a sprite.

// Where a step along a link lands, or why it cannot be taken.
struct LinkStep {
  bool ok = false;
  ObjectType type = ObjectType::sector;
  int object = 0;
  int field = 1;        // the field to select there
  std::string message;  // when not ok, for row 22
};

bool is_link_field(ObjectType type, int field);

// The step G takes from field `field` of object `n` whose values are `fields`: along the
// link when the field is one, otherwise to the object's parent (a wall's or a sprite's
// sector, a sector's first wall). Reads the working copy's sectors, never the object
// on screen, and writes nothing.
LinkStep follow_field(MapDocument& doc,
                      ObjectType type,
                      int n,
                      const ObjectFields& fields,
                      int field);

// Row 23 for a link field: where it leads, "-> wall 77 of sector 12"; "" for others.
std::string link_text(MapDocument& doc, ObjectType type, const ObjectFields& fields, int field);

// The sector whose walls hold wall `wall`, or -1.
int sector_of_wall(MapDocument& doc, int wall);

}  // namespace quarrix
