// quarrix_make_maps: writes map files for the bundled sample, benchmarks and tests.
//
//   quarrix_make_maps sample OUT      four rooms in a row: shared walls (nextwall/nextsector),
//                                     a pillar loop inside room 0, eight sprites, varied and
//                                     negative values, 6 trailer bytes after the sprites
//   quarrix_make_maps largest OUT     1024 sectors (32 x 32 rooms with pillars), 8192 walls,
//                                     4096 sprites
//   quarrix_make_maps v8limits OUT    mapversion 8 at its limits: 4096 sectors (64 x 64 rooms),
//                                     16384 walls, 16384 sprites
//   quarrix_make_maps trailer OUT     the sample with 100 trailer bytes (every byte value
//                                     class: 00, ff, text, the rest) after the sprites
//   quarrix_make_maps walls N OUT     one sector whose single loop has N walls, one sprite
//   quarrix_make_maps noobjects OUT   header with 0 sectors, 0 walls, 0 sprites
//   quarrix_make_maps nosectors OUT   0 sectors, one loop of 4 walls, 2 sprites
//   quarrix_make_maps nosprites OUT   the sample's rooms without sprites and trailer
//   quarrix_make_maps version6 OUT    the sample with mapversion 6
//   quarrix_make_maps version8 OUT    the sample with mapversion 8 (version9: 9)
//   quarrix_make_maps bigversion OUT  the sample with mapversion 4294967295
//   quarrix_make_maps tags OUT        the sample with tagged special sprites: sprite 0 a sector
//                                     effector (light switch) on channel 5 with an activator
//                                     (sprite 2), a master switch (7) and a light switch
//                                     (wall 2) on it, a transporter pair (4, 5) on channel 1,
//                                     a sound (1), a respawn (6), a plain sprite 3 of lotag 5;
//                                     sector 1 a door, 2 underwater, 3 secret (tags8, tags9:
//                                     the same in mapversion 8, 9)
//   quarrix_make_maps largest-tags OUT  the largest map with every sprite and sector tagged
//   quarrix_make_maps truncated OUT   numsectors 10, the file ends inside sector 3
//   quarrix_make_maps short21 OUT     the sample's first 21 bytes
//   quarrix_make_maps empty OUT       0 bytes
//
// For the map check (each damaged map breaks one rule; see check_maps below):
//   over-limits8                      version 8, 65 x 65 rooms: over all three limits
//   too-many-sectors                  version 7, 33 x 33 rooms of 4 walls, no sprites
//   too-many-sprites                  the sample's rooms with 4097 sprites
//   orphan-walls, two-walls           the sample with a loop no sector holds / a sector of 2
//   bad-wallptr, bad-wallnum, zero-wallnum, overlap           a sector's range of walls
//   bad-point2, open-loop             point2 outside its sector (walls 2, 13), a loop that
//                                     never closes (wall 14)
//   bad-nextwall, bad-nextsector, half-link, lost-nextwall, one-sided, wrong-nextsector,
//   sides-apart                       the links of walls 1 and 11
//   bad-sectnum, bad-statnum, sprite-outside                  sprites 2, 3 and 4
//   bad-cursectnum, no-cursectnum (65535, sound), start-outside  the start
//   cut-walls, cut-sprites            the sample cut inside wall 7 / inside sprite 5
//
// For mending (with the clean maps a mend gives back):
//   sides-apart-white                 sides-apart with walls 1 and 11 white
//   sprite-outside-mended, start-outside-mended   sprite 4 in sector 3, cursectnum 2
//   white-nextsector                  pillar wall 5 with nextsector 2 (no wall along it)
//   open-loop-two                     walls 14 and 15 leading back (no one point2 closes it)
//   two-along                         a white copy of room 1 as sector 4, wall 1 nextwall -1
//   rooms-over                        a white copy of room 2 above it as sector 4
//   rooms-over-bad-sectnum            the same with sprite 4's sectnum 9000
//   rooms-over-both                   the copy at room 2's heights, sprite 4's sectnum 9000
//   damaged-largest, damaged-v8limits the largest map / the version-8 one at its limits with
//                                     a thousand damaged links and a hundred sprites filed
//                                     under no sector
//   kept-back                         wall 0's nextwall 9000 and wall 13 of an open sector
//                                     pointing at it (making wall 0 white would leave
//                                     wall 13 pointing one way), and bad-sectnum
//   mixed-faults                      one-sided, bad-sectnum and open-loop together, and
//                                     wall 15's nextsector 3: all four mended give the sample
//
// Output is the same on every run. Exit status 0, or 2 with usage for bad arguments,
// 1 when the file cannot be written.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "document/field_catalogue.h"
#include "document/map_document.h"

namespace {

using quarrix::ObjectFields;
using quarrix::ObjectType;
using Bytes = std::vector<std::uint8_t>;

void put(Bytes& out, std::int64_t value, int width) {
  for (int i = 0; i < width; ++i)
    out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

struct Map {
  std::int64_t version = 7;
  std::int32_t startx = 0, starty = 0, startz = 0, angle = 0, cursectnum = 0;
  std::vector<ObjectFields> sectors, walls, sprites;
  Bytes trailer;

  void put_records(Bytes& out, ObjectType type, const std::vector<ObjectFields>& records) const {
    for (const auto& r : records)
      for (int k = 1; k <= quarrix::field_count(type); ++k)
        put(out, r[static_cast<std::size_t>(k)], quarrix::field_width(type, k));
  }

  Bytes bytes() const {
    Bytes out;
    put(out, version, 4);
    put(out, startx, 4);
    put(out, starty, 4);
    put(out, startz, 4);
    put(out, angle, 2);
    put(out, cursectnum, 2);
    put(out, static_cast<std::int64_t>(sectors.size()), 2);
    put_records(out, ObjectType::sector, sectors);
    put(out, static_cast<std::int64_t>(walls.size()), 2);
    put_records(out, ObjectType::wall, walls);
    put(out, static_cast<std::int64_t>(sprites.size()), 2);
    put_records(out, ObjectType::sprite, sprites);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
  }

  // A closed loop through the points, appended to the walls.
  void add_loop(const std::vector<std::pair<int, int>>& points) {
    const int first = static_cast<int>(walls.size());
    const int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
      ObjectFields w{};
      const int index = first + i;
      w[1] = points[static_cast<std::size_t>(i)].first;
      w[2] = points[static_cast<std::size_t>(i)].second;
      w[3] = first + (i + 1) % n;
      w[4] = -1;
      w[5] = -1;
      w[6] = index % 5 == 0 ? 1 : 0;
      w[7] = 100 + index % 40;
      w[8] = index % 7 == 0 ? 250 : 0;
      w[9] = (index % 4 == 1) ? -1 : (index % 4 == 2) ? -8 : index % 16;
      w[10] = index % 3 == 0 ? 0 : index % 15;
      w[11] = 8 + index % 9;
      w[12] = 8 + index % 5;
      w[13] = (index * 37) % 256;
      w[14] = (index * 11) % 256;
      w[15] = index % 6 == 0 ? 7 : 0;
      w[16] = index % 9 == 0 ? 65535 : 0;
      w[17] = -1;
      walls.push_back(w);
    }
  }

  // A square room; a pillar loop inside it when asked. Returns the first wall.
  int add_room(int left, int top, int size, bool pillar) {
    const int first = static_cast<int>(walls.size());
    const int right = left + size;
    const int bottom = top + size;
    add_loop({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    if (pillar) {
      const int a = size * 3 / 8;
      const int b = size * 5 / 8;
      add_loop(
          {{left + a, top + a}, {left + a, top + b}, {left + b, top + b}, {left + b, top + a}});
    }
    ObjectFields s{};
    const int k = static_cast<int>(sectors.size());
    s[1] = first;
    s[2] = static_cast<int>(walls.size()) - first;
    s[3] = -16384 - 4096 * (k % 4);
    s[4] = 8192 + 1024 * (k % 3);
    s[5] = k % 4 == 2 ? 1 : 0;
    s[6] = k % 4 == 3 ? 2 : 0;
    s[7] = 100 + k % 50;
    s[8] = k % 4 == 1 ? 256 : 0;
    s[9] = (k % 4 == 0) ? -1 : (k % 4 == 3) ? -8 : 5;
    s[10] = k % 4 == 3 ? 14 : k % 3;
    s[11] = (k * 16) % 256;
    s[12] = (k * 48) % 256;
    s[13] = 200 + (k * 3) % 100;
    s[14] = k % 4 == 3 ? -512 : 0;
    s[15] = (k % 4 == 0) ? -8 : (k % 4 == 2) ? -1 : 3 * (k % 5);
    s[16] = k % 2;
    s[17] = (k * 8) % 256;
    s[18] = (k * 24) % 256;
    s[19] = (k % 4 == 1) ? -16 : (k % 4 == 3) ? 127 : 0;
    s[20] = k % 4 == 2 ? -1 : 0;
    s[21] = k % 4 == 2 ? 22 : k % 4;
    s[22] = k % 4 == 2 ? 65535 : 0;
    s[23] = k % 4 == 2 ? 3 : -1;
    sectors.push_back(s);
    return first;
  }

  // Makes two walls of opposite direction one shared wall between their sectors.
  void join(int wall_a, int sector_a, int wall_b, int sector_b) {
    auto& a = walls[static_cast<std::size_t>(wall_a)];
    auto& b = walls[static_cast<std::size_t>(wall_b)];
    a[4] = wall_b;
    a[5] = sector_b;
    b[4] = wall_a;
    b[5] = sector_a;
    a[6] = b[6] = 0;
  }

  void add_sprite(int x, int y, int z, int sector, int kind) {
    ObjectFields s{};
    const int i = static_cast<int>(sprites.size());
    s[1] = x;
    s[2] = y;
    s[3] = z;
    s[4] = kind % 3 == 0 ? 1 : (kind % 3 == 1 ? 257 : 48);
    s[5] = 1400 + (kind * 97) % 2600;
    s[6] = (kind % 4 == 0) ? -8 : (kind % 4 == 1) ? -1 : kind % 16;
    s[7] = kind % 5 == 4 ? 21 : 0;
    s[8] = 32 + kind % 4 * 8;
    s[9] = kind % 6 == 5 ? 255 : 0;
    s[10] = 32 + (kind * 8) % 48;
    s[11] = 32 + (kind * 16) % 48;
    s[12] = kind % 3 == 1 ? -3 : kind % 3;
    s[13] = kind % 4 == 2 ? -5 : 0;
    s[14] = sector;
    s[15] = kind % 4;  // statnum: every sprite on one of the lists 0 to 1023
    s[16] = (kind * 512) % 2048;
    s[17] = kind % 2 == 0 ? -1 : i - 1;
    s[18] = kind % 3 == 2 ? -100 : kind * 5;
    s[19] = kind % 4 == 1 ? -64 : 0;
    s[20] = kind % 5 == 3 ? -2048 : 0;
    s[21] = kind % 4 == 2 ? 15 : 0;
    s[22] = kind % 6 == 5 ? 65535 : 0;
    s[23] = -1;
    sprites.push_back(s);
  }
};

constexpr int k_sample_room = 1024;
constexpr int k_sample_left = -2048;
constexpr int k_sample_top = -512;

Map sample_rooms() {
  Map m;
  m.startx = -1900;
  m.starty = -300;
  m.startz = 8192 - 40 * 256;
  m.angle = 1536;
  std::vector<int> first;
  for (int k = 0; k < 4; ++k)
    first.push_back(
        m.add_room(k_sample_left + k * k_sample_room, k_sample_top, k_sample_room, k == 0));
  // Room k's right edge is wall first + 1, the next room's left edge is its first + 3.
  for (int k = 0; k + 1 < 4; ++k)
    m.join(first[static_cast<std::size_t>(k)] + 1, k, first[static_cast<std::size_t>(k + 1)] + 3,
           k + 1);
  return m;
}

Map sample() {
  Map m = sample_rooms();
  const int z = 8192;
  m.add_sprite(-1900, -300, z, 0, 0);
  m.add_sprite(-1200, 300, z - 1024, 0, 1);
  m.add_sprite(-700, -200, z, 1, 2);
  m.add_sprite(-300, 400, z + 256, 1, 3);
  m.add_sprite(200, -450, -16384, 2, 4);
  m.add_sprite(500, 0, z, 2, 5);
  m.add_sprite(1300, 100, z, 3, 6);
  m.add_sprite(1800, -400, z - 512, 3, 7);
  m.trailer = {0x51, 0x52, 0x58, 0x00, 0xFF, 0x07};
  return m;
}

// Rooms of `size` in a square grid, each neighbour joined through its shared wall, four
// sprites in each room: walls of room k begin at 4 * k (8 * k with pillars).
Map grid_of_rooms(int grid, int size, bool pillars) {
  Map m;
  const int origin = -grid * size / 2;
  const int walls_per_room = pillars ? 8 : 4;
  m.startx = origin + size / 8;
  m.starty = origin + size / 8;
  m.startz = 8192;
  m.angle = 512;
  for (int r = 0; r < grid; ++r)
    for (int c = 0; c < grid; ++c)
      m.add_room(origin + c * size, origin + r * size, size, pillars);
  // The walls of a room: top, right, bottom, left, then the pillar.
  for (int r = 0; r < grid; ++r)
    for (int c = 0; c < grid; ++c) {
      const int room = r * grid + c;
      if (c + 1 < grid)
        m.join(walls_per_room * room + 1, room, walls_per_room * (room + 1) + 3, room + 1);
      if (r + 1 < grid)
        m.join(walls_per_room * room + 2, room, walls_per_room * (room + grid), room + grid);
    }
  for (int room = 0; room < grid * grid; ++room) {
    const int left = origin + (room % grid) * size;
    const int top = origin + (room / grid) * size;
    for (int i = 0; i < 4; ++i)
      m.add_sprite(left + size / 8 + (i % 2) * size * 3 / 4,
                   top + size / 8 + (i / 2) * size * 3 / 4, 8192, room, room * 4 + i);
  }
  return m;
}

Map largest() {
  return grid_of_rooms(32, 1024, true);
}

// Sprite i of the sample as a special sprite with its tags.
void tag_sprite(Map& m, int i, int picnum, int lotag, int hitag) {
  ObjectFields& s = m.sprites[static_cast<std::size_t>(i)];
  s[5] = picnum;
  s[21] = lotag;
  s[22] = hitag;
}

Map tagged() {
  Map m = sample();
  for (ObjectFields& s : m.sprites)
    s[21] = s[22] = 0;
  tag_sprite(m, 0, 1, 12, 5);  // SECTOREFFECTOR: light switch on channel 5
  tag_sprite(m, 1, 5, 74, 0);  // MUSICANDSFX: sound 74
  tag_sprite(m, 2, 2, 5, 0);   // ACTIVATOR on channel 5
  m.sprites[3][21] = 5;        // a plain sprite that holds 5 without meaning it
  tag_sprite(m, 4, 1, 7, 1);   // SECTOREFFECTOR: transporters paired on channel 1
  tag_sprite(m, 5, 1, 7, 1);
  tag_sprite(m, 6, 9, 3, 1680);  // RESPAWN of a LIZTROOP on channel 3
  tag_sprite(m, 7, 8, 5, 30);    // MASTERSWITCH on channel 5, a delay of 30
  m.walls[2][7] = 134;           // LIGHTSWITCH on channel 5
  m.walls[2][15] = 5;
  m.sectors[1][21] = 20;  // a door that opens upward
  m.sectors[1][22] = 0;
  m.sectors[2][21] = 2;  // underwater
  m.sectors[3][21] = 32767;
  return m;
}

// Every sprite a special one with both tags set, every sector of a type with a hitag.
Map largest_tagged() {
  Map m = largest();
  for (std::size_t i = 0; i < m.sprites.size(); ++i) {
    ObjectFields& s = m.sprites[i];
    const int k = static_cast<int>(i);
    s[5] = 1 + k % 10;
    s[21] = 1 + k % 37;
    s[22] = 1 + k % 200;
  }
  for (std::size_t i = 0; i < m.sectors.size(); ++i) {
    m.sectors[i][21] = i % 2 == 0 ? 20 : 1 + static_cast<int>(i % 31);
    m.sectors[i][22] = 1 + static_cast<int>(i % 300);
  }
  return m;
}

Map version8_limits() {
  Map m = grid_of_rooms(64, 1024, false);
  m.version = 8;
  return m;
}

Map long_trailer() {
  Map m = sample();
  m.trailer.clear();
  for (int i = 0; i < 100; ++i)
    m.trailer.push_back(static_cast<std::uint8_t>(i % 10 == 0   ? 0x00
                                                  : i % 10 == 1 ? 0xFF
                                                  : i % 10 < 5  ? 'A' + i % 26
                                                                : (i * 37 + 11) % 256));
  return m;
}

Map walls(int n) {
  Map m;
  m.startx = 64;
  m.starty = 512;
  m.startz = 8192;
  // A triangle whose bottom edge is cut into n - 2 walls: one simple loop of n walls.
  std::vector<std::pair<int, int>> points;
  for (int i = 0; i + 1 < n; ++i)
    points.push_back({i * 64, 0});
  if (n > 0)
    points.push_back({0, 4096});
  ObjectFields s{};
  s[2] = n;
  s[3] = -16384;
  s[4] = 8192;
  s[9] = -1;
  m.add_loop(points);
  m.sectors.push_back(s);
  m.add_sprite(32, 512, 8192, 0, 1);
  return m;
}

Map no_sectors() {
  Map m;
  m.add_loop({{-512, -512}, {512, -512}, {512, 512}, {-512, 512}});
  m.add_sprite(-100, -100, 0, 0, 1);
  m.add_sprite(100, 100, -256, 0, 2);
  return m;
}

Map truncated() {
  Map m = sample_rooms();
  while (m.sectors.size() < 10)
    m.sectors.push_back(m.sectors.back());
  return m;
}

// Maps for the map check: the sample with one fault each, maps at and above the limits
// of the versions, and files cut short. Each damaged map breaks one rule, so that the
// check's answer to it is one line.
namespace check_maps {

constexpr int k_sample_bottom = k_sample_top + k_sample_room;

ObjectFields& at(std::vector<ObjectFields>& list, int n) {
  return list[static_cast<std::size_t>(n)];
}

// A loop far from the sample's rooms, held by no sector yet.
void add_far_loop(Map& m, int corners) {
  std::vector<std::pair<int, int>> points = {
      {8192, 8192}, {9216, 8192}, {9216, 9216}, {8192, 9216}};
  points.resize(static_cast<std::size_t>(corners));
  m.add_loop(points);
}

// A copy of room `room` of the sample as a new sector whose walls are all white, with
// its floor and ceiling at these heights.
void add_white_copy(Map& m, int room, int ceilingz, int floorz) {
  ObjectFields s = at(m.sectors, room);
  const int first = static_cast<int>(m.walls.size());
  for (int w = s[1]; w < s[1] + s[2]; ++w) {
    ObjectFields copy = at(m.walls, w);
    copy[3] += first - s[1];
    copy[4] = copy[5] = -1;
    m.walls.push_back(copy);
  }
  s[1] = first;
  s[3] = ceilingz;
  s[4] = floorz;
  m.sectors.push_back(s);
}

// A thousand links of the shared walls damaged in five ways (in turn: nextwall -1,
// nextsector -1, nextwall out of range, the wall behind made white, nextsector another
// sector), and a hundred sprites with a sectnum out of range.
void damage_links(Map& m) {
  std::vector<int> shared;
  for (int w = 0; w < static_cast<int>(m.walls.size()); ++w)
    if (at(m.walls, w)[4] >= 0 && at(m.walls, w)[4] > w)
      shared.push_back(w);
  const int step = static_cast<int>(shared.size()) / 1000;
  for (int k = 0; k < 1000; ++k) {
    auto& w = at(m.walls, shared[static_cast<std::size_t>(k * step)]);
    switch (k % 5) {
      case 0:
        w[4] = -1;
        break;
      case 1:
        w[5] = -1;
        break;
      case 2:
        w[4] = 30000;
        break;
      case 3:
        at(m.walls, w[4])[4] = at(m.walls, w[4])[5] = -1;
        break;
      default:
        w[5] = (w[5] + 1) % static_cast<int>(m.sectors.size());
        break;
    }
  }
  for (int i = 0; i < 100; ++i)
    at(m.sprites, i * static_cast<int>(m.sprites.size()) / 100)[14] = 60000;
}

// The damaged maps for mending, and the clean maps they give back.
bool make_mend(const std::string& what, Map& m) {
  if (what == "damaged-largest" || what == "damaged-v8limits") {
    m = what == "damaged-largest" ? largest() : version8_limits();
    damage_links(m);
    return true;
  }
  m = sample();
  if (what == "sides-apart-white") {
    at(m.walls, 11)[2] = k_sample_bottom - 100;
    at(m.walls, 1)[4] = at(m.walls, 1)[5] = at(m.walls, 11)[4] = at(m.walls, 11)[5] = -1;
  } else if (what == "sprite-outside-mended") {
    at(m.sprites, 4)[1] = 1300;
    at(m.sprites, 4)[14] = 3;
  } else if (what == "start-outside-mended") {
    m.startx = 500;
    m.cursectnum = 2;
  } else if (what == "white-nextsector") {
    at(m.walls, 5)[5] = 2;
  } else if (what == "open-loop-two") {
    at(m.walls, 14)[3] = 13;
    at(m.walls, 15)[3] = 14;
  } else if (what == "two-along") {
    add_white_copy(m, 1, at(m.sectors, 1)[3], at(m.sectors, 1)[4]);
    at(m.walls, 1)[4] = -1;
  } else if (what == "kept-back") {
    at(m.walls, 0)[4] = 9000;
    at(m.walls, 13)[4] = 0;
    at(m.walls, 14)[3] = 13;
    at(m.walls, 15)[3] = 14;
    at(m.sprites, 2)[14] = 9000;
  } else if (what == "mixed-faults") {
    at(m.walls, 11)[4] = at(m.walls, 11)[5] = -1;
    at(m.sprites, 2)[14] = 9000;
    at(m.walls, 14)[3] = 13;
    at(m.walls, 15)[5] = 3;
  } else if (what.starts_with("rooms-over")) {
    const bool same = what == "rooms-over-both";
    add_white_copy(m, 2, same ? at(m.sectors, 2)[3] : -60000, same ? at(m.sectors, 2)[4] : -30000);
    if (what != "rooms-over")
      at(m.sprites, 4)[14] = 9000;
  } else {
    return false;
  }
  return true;
}

Map too_many_sprites() {
  Map m = sample_rooms();
  for (int i = 0; i < 4097; ++i) {
    const int room = i % 4;
    m.add_sprite(k_sample_left + room * k_sample_room + 100 + (i / 4) % 800, k_sample_top + 100,
                 8192, room, i);
  }
  return m;
}

// The map for `what`, or false when it names none of these.
bool make(const std::string& what, Map& m) {
  if (what == "over-limits8") {
    m = grid_of_rooms(65, 1024, false);
    m.version = 8;
  } else if (what == "too-many-sectors") {
    m = grid_of_rooms(33, 1024, false);
    m.sprites.clear();
  } else if (what == "too-many-sprites") {
    m = too_many_sprites();
  } else if (what == "orphan-walls") {
    m = sample();
    add_far_loop(m, 4);
  } else if (what == "two-walls") {
    m = sample();
    const int first = static_cast<int>(m.walls.size());
    add_far_loop(m, 2);
    m.sectors.push_back(m.sectors.back());
    m.sectors.back()[1] = first;
    m.sectors.back()[2] = 2;
  } else {
    m = sample();
    if (what == "bad-wallptr")
      at(m.sectors, 2)[1] = 9000;
    else if (what == "bad-wallnum")
      at(m.sectors, 3)[2] = 9;
    else if (what == "zero-wallnum")
      at(m.sectors, 3)[2] = 0;
    else if (what == "overlap")
      at(m.sectors, 0)[2] = 9;
    else if (what == "bad-point2") {
      at(m.walls, 2)[3] = 8;
      at(m.walls, 13)[3] = 9000;
    } else if (what == "open-loop")
      at(m.walls, 14)[3] = 13;
    else if (what == "bad-nextwall")
      at(m.walls, 1)[4] = 9000;
    else if (what == "bad-nextsector")
      at(m.walls, 1)[5] = 99;
    else if (what == "half-link")
      at(m.walls, 1)[5] = -1;
    else if (what == "lost-nextwall")
      at(m.walls, 1)[4] = -1;
    else if (what == "one-sided")
      at(m.walls, 11)[4] = at(m.walls, 11)[5] = -1;
    else if (what == "wrong-nextsector")
      at(m.walls, 1)[5] = 2;
    else if (what == "sides-apart")
      at(m.walls, 11)[2] = k_sample_bottom - 100;
    else if (what == "bad-sectnum")
      at(m.sprites, 2)[14] = 9000;
    else if (what == "bad-statnum")
      at(m.sprites, 3)[15] = 1024;
    else if (what == "sprite-outside")
      at(m.sprites, 4)[1] = 1300;
    else if (what == "bad-cursectnum")
      m.cursectnum = 4;
    else if (what == "no-cursectnum")
      m.cursectnum = 65535;
    else if (what == "start-outside")
      m.startx = 500;
    else
      return make_mend(what, m);
  }
  return true;
}

// Files cut short: inside wall 7, or inside sprite 5.
bool make_cut(const std::string& what, Bytes& bytes) {
  const Map m = sample();
  const std::size_t walls_at = 22 + 40 * m.sectors.size() + 2;
  const std::size_t sprites_at = walls_at + 32 * m.walls.size() + 2;
  if (what == "cut-walls") {
    bytes = m.bytes();
    bytes.resize(walls_at + 32 * 7 + 10);
  } else if (what == "cut-sprites") {
    bytes = m.bytes();
    bytes.resize(sprites_at + 44 * 5 + 20);
  } else {
    return false;
  }
  return true;
}

}  // namespace check_maps

int usage() {
  std::cerr
      << "usage: quarrix_make_maps "
         "sample|largest|largest-tags|tags|tags8|tags9|v8limits|trailer|noobjects|nosectors|"
         "nosprites|version6|"
         "version8|version9|bigversion|truncated|short21|empty OUT\n"
         "       quarrix_make_maps over-limits8|too-many-sectors|too-many-sprites|\n"
         "           orphan-walls|two-walls|bad-wallptr|bad-wallnum|zero-wallnum|overlap|\n"
         "           bad-point2|open-loop|bad-nextwall|bad-nextsector|half-link|\n"
         "           lost-nextwall|one-sided|wrong-nextsector|sides-apart|bad-sectnum|\n"
         "           bad-statnum|sprite-outside|bad-cursectnum|no-cursectnum|\n"
         "           start-outside|cut-walls|cut-sprites OUT\n"
         "       quarrix_make_maps sides-apart-white|sprite-outside-mended|\n"
         "           start-outside-mended|white-nextsector|open-loop-two|two-along|\n"
         "           rooms-over|rooms-over-bad-sectnum|rooms-over-both|mixed-faults|kept-back|\n"
         "           damaged-largest|damaged-v8limits OUT\n"
         "       quarrix_make_maps walls N OUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return usage();
  const std::string what = argv[1];
  Bytes bytes;
  std::string out_path = argv[2];
  if (what == "walls") {
    if (argc != 4)
      return usage();
    char* end = nullptr;
    const long n = std::strtol(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || n < 0 || n > 65535)
      return usage();
    bytes = walls(static_cast<int>(n)).bytes();
    out_path = argv[3];
  } else if (argc != 3) {
    return usage();
  } else if (what == "sample") {
    bytes = sample().bytes();
  } else if (what == "largest") {
    bytes = largest().bytes();
  } else if (what == "tags" || what == "tags8" || what == "tags9") {
    Map m = tagged();
    m.version = what == "tags" ? 7 : what[4] - '0';
    bytes = m.bytes();
  } else if (what == "largest-tags") {
    bytes = largest_tagged().bytes();
  } else if (what == "v8limits") {
    bytes = version8_limits().bytes();
  } else if (what == "trailer") {
    bytes = long_trailer().bytes();
  } else if (what == "noobjects") {
    bytes = Map{}.bytes();
  } else if (what == "nosectors") {
    bytes = no_sectors().bytes();
  } else if (what == "nosprites") {
    bytes = sample_rooms().bytes();
  } else if (what == "version6" || what == "version8" || what == "version9" ||
             what == "bigversion") {
    Map m = sample();
    m.version = what == "bigversion" ? 4294967295LL : what[7] - '0';
    bytes = m.bytes();
  } else if (what == "truncated") {
    bytes = truncated().bytes();
    bytes.resize(22 + 3 * 40 + 17);
  } else if (what == "short21") {
    bytes = sample().bytes();
    bytes.resize(21);
  } else if (Map m; check_maps::make(what, m)) {
    bytes = m.bytes();
  } else if (!check_maps::make_cut(what, bytes) && what != "empty") {
    return usage();
  }
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "quarrix_make_maps: cannot write " << out_path << "\n";
    return 1;
  }
  return 0;
}
