#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/map_links.h"
#include "document_fixture.h"
#include "support/map_builder.h"

namespace quarrix {
namespace {

// Field numbers by name.
constexpr int k_wallptr = 1, k_wallnum = 2, k_floorz = 4;
constexpr int k_x = 1, k_point2 = 3, k_nextwall = 4, k_nextsector = 5, k_picnum = 7;
constexpr int k_sectnum = 14, k_owner = 17, k_sprite_picnum = 5;

// Two rooms side by side: sector 0 holds walls 0-3, sector 1 walls 4-7; wall 1 and
// wall 7 are the two sides of the opening between them. Sprite 0 stands in sector 1
// and is owned by sprite 1; sprite 1 stands in no sector.
struct TwoRooms {
  TempDir dir;
  MapDocument doc;

  TwoRooms() {
    MapBuilder m(2, 8, 2);
    for (int s = 0; s < 2; ++s) {
      m.set(ObjectType::sector, s, k_wallptr, 4 * s).set(ObjectType::sector, s, k_wallnum, 4);
      for (int w = 4 * s; w < 4 * s + 4; ++w) {
        m.set(ObjectType::wall, w, k_point2, w % 4 == 3 ? w - 3 : w + 1);
        m.set(ObjectType::wall, w, k_nextwall, -1).set(ObjectType::wall, w, k_nextsector, -1);
      }
    }
    m.set(ObjectType::wall, 1, k_nextwall, 7).set(ObjectType::wall, 1, k_nextsector, 1);
    m.set(ObjectType::wall, 7, k_nextwall, 1).set(ObjectType::wall, 7, k_nextsector, 0);
    m.set(ObjectType::wall, 2, k_nextwall, 9000).set(ObjectType::wall, 3, k_nextsector, 5);
    m.set(ObjectType::sprite, 0, k_sectnum, 1).set(ObjectType::sprite, 0, k_owner, 1);
    m.set(ObjectType::sprite, 1, k_sectnum, 7).set(ObjectType::sprite, 1, k_owner, -1);
    m.write(dir.file("ROOMS.MAP"));
    doc.open_map(dir.file("ROOMS.MAP"));
    doc.make_working_copy();
  }
  ObjectFields on_screen{};  // the object on screen
  ObjectFields fields(ObjectType type, int n) {
    ObjectFields read{};
    doc.read_object(type, n, read);
    return read;
  }
};

struct FollowRow {
  ObjectType type;
  int object, field;
  bool ok;
  ObjectType to_type;
  int to_object, to_field;
  const char* message;
};

// Every link field valid, -1 and out of range, and the parent steps.
TEST(FollowField, LandsOnTheNamedObjectOrSaysWhyNot) {
  const FollowRow rows[] = {
      {ObjectType::sector, 1, k_wallptr, true, ObjectType::wall, 4, 1, ""},
      {ObjectType::wall, 1, k_point2, true, ObjectType::wall, 2, k_point2, ""},
      {ObjectType::wall, 3, k_point2, true, ObjectType::wall, 0, k_point2, ""},
      {ObjectType::wall, 1, k_nextwall, true, ObjectType::wall, 7, k_nextwall, ""},
      {ObjectType::wall, 1, k_nextsector, true, ObjectType::sector, 1, 1, ""},
      {ObjectType::wall, 0, k_nextwall, false, ObjectType::sector, 0, 0,
       "nextwall is -1: a white wall has no other side"},
      {ObjectType::wall, 0, k_nextsector, false, ObjectType::sector, 0, 0,
       "nextsector is -1: a white wall has no other side"},
      {ObjectType::wall, 2, k_nextwall, false, ObjectType::sector, 0, 0,
       "nextwall is 9000: not a wall (0 to 7)"},
      {ObjectType::wall, 3, k_nextsector, false, ObjectType::sector, 0, 0,
       "nextsector is 5: not a sector (0 to 1)"},
      {ObjectType::sprite, 0, k_sectnum, true, ObjectType::sector, 1, 1, ""},
      {ObjectType::sprite, 0, k_owner, true, ObjectType::sprite, 1, k_owner, ""},
      {ObjectType::sprite, 1, k_owner, false, ObjectType::sector, 0, 0,
       "owner is -1: this sprite has no owner"},
      {ObjectType::sprite, 1, k_sectnum, false, ObjectType::sector, 0, 0,
       "sectnum is 7: not a sector (0 to 1)"},
      // Not a link: to the parent.
      {ObjectType::wall, 6, k_picnum, true, ObjectType::sector, 1, 1, ""},
      {ObjectType::wall, 2, k_x, true, ObjectType::sector, 0, 1, ""},
      {ObjectType::sprite, 0, k_sprite_picnum, true, ObjectType::sector, 1, 1, ""},
      {ObjectType::sector, 1, k_floorz, true, ObjectType::wall, 4, 1, ""},
      {ObjectType::sprite, 1, k_sprite_picnum, false, ObjectType::sector, 0, 0,
       "sectnum is 7: not a sector (0 to 1)"},
  };
  TwoRooms map;
  for (const FollowRow& r : rows) {
    const ObjectFields f = map.fields(r.type, r.object);
    const LinkStep step = follow_field(map.doc, r.type, r.object, f, r.field);
    const std::string where = std::string(type_name_lower(r.type)) + " " +
                              std::to_string(r.object) + " " +
                              std::string(field_name(r.type, r.field));
    EXPECT_EQ(step.ok, r.ok) << where;
    EXPECT_EQ(step.message, r.message) << where;
    if (r.ok) {
      EXPECT_EQ(step.type, r.to_type) << where;
      EXPECT_EQ(step.object, r.to_object) << where;
      EXPECT_EQ(step.field, r.to_field) << where;
    }
  }
}

TEST(FollowField, AWallOfNoSectorHasNoParent) {
  TempDir dir;
  MapBuilder m(1, 3, 0);
  m.set(ObjectType::sector, 0, k_wallptr, 0).set(ObjectType::sector, 0, k_wallnum, 2);
  m.write(dir.file("A.MAP"));
  MapDocument doc;
  doc.open_map(dir.file("A.MAP"));
  doc.make_working_copy();
  ObjectFields fields{};
  doc.read_object(ObjectType::wall, 2, fields);
  const LinkStep step = follow_field(doc, ObjectType::wall, 2, fields, k_x);
  EXPECT_FALSE(step.ok);
  EXPECT_EQ(step.message, "wall 2 belongs to no sector");
}

// The sectors' walls are read once and again after every write of a sector, whichever
// way it is made.
TEST(SectorOfWall, FollowsEveryWriteOfTheSectors) {
  TwoRooms map;
  EXPECT_EQ(sector_of_wall(map.doc, 5), 1);
  EXPECT_EQ(sector_of_wall(map.doc, 8), -1);
  map.doc.read_object(ObjectType::sector, 0, map.on_screen);
  map.on_screen[k_wallnum] = 6;  // sector 0 now reaches over walls 4 and 5
  map.doc.write_object(ObjectType::sector, 0, map.on_screen);
  EXPECT_EQ(sector_of_wall(map.doc, 5), 0);
  EXPECT_EQ(sector_of_wall(map.doc, 6), 1);

  map.doc.hold_writes(true);  // a held write counts as written
  map.doc.read_object(ObjectType::sector, 1, map.on_screen);
  map.on_screen[k_wallnum] = 5;
  map.doc.write_object(ObjectType::sector, 1, map.on_screen);
  EXPECT_EQ(sector_of_wall(map.doc, 8), 1);
  map.doc.hold_writes(false);

  // Straight to the file: sector 1's wallptr becomes 0.
  ASSERT_TRUE(write_field_value(map.doc.working_copy(),
                                object_position(map.doc.map_header, ObjectType::sector, 1), 2, 0));
  EXPECT_EQ(sector_of_wall(map.doc, 8), -1);
  EXPECT_EQ(sector_of_wall(map.doc, 3), 0);
}

// The answer is the first sector, in order, whose walls hold the wall, however the
// sectors lie: in order with gaps and empty sectors, overlapping, or out of order.
TEST(SectorOfWall, IsTheFirstSectorHoldingTheWallInEveryLayout) {
  using Layout = std::vector<std::pair<int, int>>;  // wallptr, wallnum of each sector
  const Layout layouts[] = {
      {{0, 4}, {4, 4}, {8, 2}},
      {{2, 3}, {5, 0}, {5, 0}, {7, 5}, {12, 0}},
      {{0, 0}, {0, 6}, {6, 0}, {6, 1}, {11, 2}},
      {{0, 6}, {4, 4}, {8, 2}},
      {{8, 4}, {0, 4}, {4, 4}},
      {{3, 2}, {3, 2}, {0, 20}},
  };
  for (const Layout& layout : layouts) {
    TempDir dir;
    MapBuilder m(static_cast<int>(layout.size()), 16, 0);
    for (std::size_t s = 0; s < layout.size(); ++s)
      m.set(ObjectType::sector, static_cast<int>(s), k_wallptr, layout[s].first)
          .set(ObjectType::sector, static_cast<int>(s), k_wallnum, layout[s].second);
    m.write(dir.file("L.MAP"));
    MapDocument doc;
    doc.open_map(dir.file("L.MAP"));
    doc.make_working_copy();
    std::string shape;
    for (const auto& [first, count] : layout)
      shape += ' ' + std::to_string(first) + '+' + std::to_string(count);
    for (int wall = -1; wall <= 21; ++wall) {
      int expected = -1;
      for (std::size_t s = 0; s < layout.size() && expected < 0; ++s)
        if (wall >= layout[s].first && wall < layout[s].first + layout[s].second)
          expected = static_cast<int>(s);
      EXPECT_EQ(sector_of_wall(doc, wall), expected) << "wall " << wall << " in" << shape;
    }
  }
}

// A written sector changes its own entry of the table in place: after any sequence of
// writes, whichever layout they go from and to (in order, out of order, and back), the
// answers are those of a document that reads the map afresh.
TEST(SectorOfWall, AfterWritesAnswersAsTheMapReadAfresh) {
  using Layout = std::vector<std::pair<int, int>>;  // wallptr, wallnum of each sector
  const Layout layouts[] = {
      {{0, 4}, {4, 4}, {8, 2}, {10, 3}},
      {{8, 4}, {0, 4}, {4, 4}, {12, 1}},
      {{0, 6}, {4, 4}, {8, 2}, {10, 0}},
      {{2, 3}, {5, 0}, {5, 0}, {7, 5}},
  };
  for (const Layout& from : layouts)
    for (const Layout& to : layouts) {
      TempDir dir;
      MapBuilder m(4, 16, 0);
      for (std::size_t s = 0; s < from.size(); ++s)
        m.set(ObjectType::sector, static_cast<int>(s), k_wallptr, from[s].first)
            .set(ObjectType::sector, static_cast<int>(s), k_wallnum, from[s].second);
      m.write(dir.file("L.MAP"));
      MapDocument doc;
      doc.open_map(dir.file("L.MAP"));
      doc.make_working_copy();
      sector_of_wall(doc, 0);  // the table is read before the writes
      // Written last sector first, held and not, so that the layouts between are mixed.
      for (int s = 3; s >= 0; --s) {
        doc.hold_writes(s % 2 == 0);
        ObjectFields fields{};
        doc.read_object(ObjectType::sector, s, fields);
        fields[k_wallptr] = to[static_cast<std::size_t>(s)].first;
        fields[k_wallnum] = to[static_cast<std::size_t>(s)].second;
        doc.write_object(ObjectType::sector, s, fields);
        doc.hold_writes(false);
        ASSERT_EQ(doc.save_as(dir.file("NOW.MAP")).reason(), "");
        MapDocument fresh;
        fresh.open_map(dir.file("NOW.MAP"));
        fresh.make_working_copy();
        for (int wall = -1; wall <= 17; ++wall)
          ASSERT_EQ(sector_of_wall(doc, wall), sector_of_wall(fresh, wall))
              << "wall " << wall << " after sector " << s << " was written";
      }
    }
}

TEST(SectorOfWall, SectorsBeyondTheEndOfTheFileHoldNoWalls) {
  TempDir dir;
  MapBuilder m(2, 4, 0);
  m.set(ObjectType::sector, 0, k_wallptr, 0).set(ObjectType::sector, 0, k_wallnum, 2);
  m.set(ObjectType::sector, 1, k_wallptr, 2).set(ObjectType::sector, 1, k_wallnum, 2);
  std::string bytes = m.bytes();
  bytes.resize(22 + 40 + 20);  // the file ends inside sector 1
  write_bytes(dir.file("CUT.MAP"), Bytes(bytes.begin(), bytes.end()));
  MapDocument doc;
  doc.open_map(dir.file("CUT.MAP"));
  doc.make_working_copy();
  EXPECT_EQ(sector_of_wall(doc, 1), 0);
  EXPECT_EQ(sector_of_wall(doc, 2), -1);
}

struct TextRow {
  ObjectType type;
  int object, field;
  const char* expected;
};

TEST(LinkText, NamesWhereALinkLeads) {
  const TextRow rows[] = {
      {ObjectType::sector, 1, k_wallptr, "-> wall 4 of sector 1"},
      {ObjectType::wall, 1, k_nextwall, "-> wall 7 of sector 1"},
      {ObjectType::wall, 7, k_point2, "-> wall 4 of sector 1"},
      {ObjectType::wall, 1, k_nextsector, "-> sector 1"},
      {ObjectType::wall, 0, k_nextwall, "-> none: no other side"},
      {ObjectType::wall, 2, k_nextwall, "-> 9000: not a wall (0 to 7)"},
      {ObjectType::sprite, 0, k_sectnum, "-> sector 1"},
      {ObjectType::sprite, 0, k_owner, "-> sprite 1"},
      {ObjectType::sprite, 1, k_owner, "-> none: no owner"},
      {ObjectType::wall, 1, k_picnum, ""},
      {ObjectType::sector, 0, k_floorz, ""},
  };
  TwoRooms map;
  for (const TextRow& r : rows) {
    const ObjectFields f = map.fields(r.type, r.object);
    EXPECT_EQ(link_text(map.doc, r.type, f, r.field), r.expected)
        << type_name_lower(r.type) << " " << r.object << " " << field_name(r.type, r.field);
  }
}

TEST(LinkText, NeverChangesTheObjectOnScreen) {
  TwoRooms map;
  map.doc.read_object(ObjectType::wall, 1, map.on_screen);
  const ObjectFields before = map.on_screen;
  (void)link_text(map.doc, ObjectType::wall, before, k_nextwall);
  (void)follow_field(map.doc, ObjectType::wall, 1, before, k_picnum);
  // They take the object as given and read others on their own: read again, it is the same.
  ObjectFields again{};
  map.doc.read_object(ObjectType::wall, 1, again);
  EXPECT_EQ(again, before);
}

}  // namespace
}  // namespace quarrix
