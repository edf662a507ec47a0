/*
 * Tests the map checker by feeding it sound and damaged maps and comparing the exact lines it
 * reports, so a changed wording, number or order fails as surely as a missed rule. Maps come from
 * three places: the map maker run into a temporary folder, the maker's sample with single fields
 * patched in memory, and small two-sector maps built byte by byte. The resulting MapCheck is
 * mostly turned into lines without a path and joined into one string for comparison. Later tests
 * look at positions inside sectors, large numbers of warnings, working copies with a separate
 * header, and files that cannot be read.
 */
#include "document/map_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document_fixture.h"
#include "document/field_catalogue.h"

namespace quarrix {
namespace {

// The check's lines without the path; information lines only when asked for.
std::vector<std::string> lines_of(const MapCheck& check, bool with_information = false) {
  // The problems keep the order the checker gave them, because the tests rely on that order;
  // nothing is sorted here.
  std::vector<std::string> out;
  for (const CheckProblem& p : check.problems)
    if (with_information || p.severity != CheckSeverity::information)
      out.push_back(problem_line("", p).substr(2));
  // With an empty path, problem_line still puts two characters of separator before the place, and
  // substr(2) drops them. The expected texts can then begin directly with "file:", "header",
  // "sector", "wall" or "sprite".
  return out;
}

// Gives one string with a newline after every line, so a failed comparison prints the whole report
// as text. An empty list gives an empty string, which is how a sound map is expected to look.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines)
    out += l + "\n";
  return out;
}

// Holds what the tests share: a temporary folder and the ways to get from maker arguments or raw
// bytes to a MapCheck. GoogleTest builds a new fixture for every test, so no map file made by one
// test is seen by another through `dir`.
class MapCheckTest : public ::testing::Test {
 protected:
  // The check of a map that the map maker makes from `args`.
  MapCheck check_made(const std::string& args) {
    // The same name serves every call, so a test that loops over many maps replaces the previous
    // one each time. The check is complete before the next map is made.
    const std::string path = dir.file("M.MAP");
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one. If the maker fails, the check still runs and its own mismatch follows this
    // message.
    EXPECT_TRUE(make_map(args, path)) << args;
    return check_map_file(path);
  }
  Bytes sample() {
    EXPECT_TRUE(make_map("sample", dir.file("SAMPLE.MAP")));
    return read_bytes(dir.file("SAMPLE.MAP"));
  }
  // Checks bytes in memory without a file. The view does not copy, so `b` must live until the call
  // returns; it does here, even for a temporary, which lasts until the end of the caller's full
  // expression.
  static MapCheck check_bytes(const Bytes& b) {
    return check_map_bytes(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  }
  // Sets one field of one object in a map's bytes.
  static void patch(Bytes& b, ObjectType type, int n, int field, std::int64_t value) {
    // Reads a little-endian 16-bit count; the shift binds tighter than the `|`, so the second byte
    // becomes the high one.
    const auto le16 = [&b](std::size_t at) { return b[at] | b[at + 1] << 8; };
    MapHeader h{};
    // The sector count must be read first, since the wall count lies behind the sectors. With the
    // sample's 4 sectors it is at 22 + 4 * 40 = 182. These two counts are enough to place a
    // sector, wall or sprite, so the sprite count is left at 0. The counts in `b` must therefore
    // still be true when a field is patched.
    h[7] = le16(20);
    h[8] = le16(22 + 40 * static_cast<std::size_t>(h[7]));
    // object_position counts file positions from 1, hence the - 1 to get an index into `b`.
    // Objects are numbered from 0 but fields from 1: wall field 3 is point2, sprite fields 1 and 2
    // are x and y.
    const auto at =
        static_cast<std::size_t>(object_position(h, type, n) - 1 + field_offset(type, field));
    put_le(b, at, value, field_width(type, field));
  }

  TempDir dir;
};

// One map and the report expected of it. An empty `lines` means the map must give no error and no
// warning; information lines are not compared.
struct RuleRow {
  // Used only in the failure message, so several rows may carry the same rule.
  const char* rule;
  const char* maker;  // the map maker's arguments
  std::vector<std::string> lines;
};

// One damaged map per rule; every error and warning line it gives, nothing more.
TEST_F(MapCheckTest, EachRuleFindsItsDamagedMapAndNothingElse) {
  // The numbers in the rows for short files follow from the layout. With 10 sectors in 159 bytes,
  // (159 - 22) / 40 leaves 3 whole ones, and 22 + 10 * 40 + 2 = 424 bytes are needed, the last 2
  // for the wall count. With 20 walls starting at byte 184, a file of 418 bytes holds (418 - 184)
  // / 32 = 7 of them. Some rows list several lines because one damage has consequences: without
  // sectors, the walls, the sprites and cursectnum are all left without one.
  const RuleRow rows[] = {
      {"sound maps", "nosprites", {}},
      {"sound maps", "largest", {}},
      {"sound maps", "v8limits", {}},
      {"cursectnum 65535 means none", "no-cursectnum", {}},
      {"too short for a header",
       "short21",
       {"file: error: the file has 21 bytes; a map begins with a header of 22 bytes"}},
      {"too short for a header",
       "empty",
       {"file: error: the file has 0 bytes; a map begins with a header of 22 bytes"}},
      {"other versions",
       "version6",
       {"header mapversion: error: not a map of version 7, 8 or 9 (mapversion is 6)"}},
      {"other versions",
       "bigversion",
       {"header mapversion: error: not a map of version 7, 8 or 9 (mapversion is 4294967295)"}},
      {"counts above the limits",
       "too-many-sectors",
       {"header numsectors: error: 1089 sectors, more than the 1024 a map of version 7 may have"}},
      {"counts above the limits",
       "walls 8193",
       {"header numwalls: error: 8193 walls, more than the 8192 a map of version 7 may have"}},
      {"counts above the limits",
       "too-many-sprites",
       {"header numsprites: error: 4097 sprites, more than the 4096 a map of version 7 may have"}},
      {"counts above the limits",
       "over-limits8",
       {"header numsectors: error: 4225 sectors, more than the 4096 a map of version 8 may have",
        "header numwalls: error: 16900 walls, more than the 16384 a map of version 8 may have",
        "header numsprites: error: 16900 sprites, more than the 16384 a map of version 8 may "
        "have"}},
      {"file shorter than its counts",
       "truncated",
       {"header numsectors: error: 10 sectors, but the file (159 bytes) holds only 3 of them; it "
        "needs at least 424 bytes"}},
      {"file shorter than its counts",
       "cut-walls",
       {"header numwalls: error: 20 walls, but the file (418 bytes) holds only 7 of them; it needs "
        "at least 826 bytes"}},
      {"file shorter than its counts",
       "cut-sprites",
       {"header numsprites: error: 8 sprites, but the file (1066 bytes) holds only 5 of them; it "
        "needs at least 1178 bytes"}},
      {"wallptr outside the walls",
       "bad-wallptr",
       {"sector 2 wallptr: error: 9000 is not a wall (the map has walls 0-19)"}},
      {"wallptr + wallnum beyond numwalls",
       "bad-wallnum",
       {"sector 3 wallnum: error: 9 walls from wall 16 run past the last wall (the map has walls "
        "0-19); wallnum should be at most 4"}},
      {"wallnum 0",
       "zero-wallnum",
       {"sector 3 wallnum: error: 0 walls; a sector needs a loop of at least 3 walls"}},
      {"ranges that overlap",
       "overlap",
       {"sector 1 wallptr: error: its walls 8-11 overlap those of sector 0 (walls 0-8); each wall "
        "belongs to one sector, so this wallptr should be 9 or sector 0 should hold fewer walls"}},
      {"walls left to no sector",
       "orphan-walls",
       {"sector 3 wallnum: error: walls 20-23 after its walls belong to no sector; wallnum 4 "
        "should be 8 to hold them"}},
      {"walls left to no sector",
       "nosectors",
       {"header numsectors: error: walls 0-3 belong to no sector (the map has no sectors)",
        "sprite 0 sectnum: error: 0 is not a sector (the map has no sectors)",
        "sprite 1 sectnum: error: 0 is not a sector (the map has no sectors)",
        "header cursectnum: warning: 0 is not a sector (the map has no sectors); it should be "
        "65535 for none"}},
      {"point2 outside its sector",
       "bad-point2",
       {"wall 2 point2: error: 8 is not a wall of sector 0 (walls 0-7)",
        "wall 13 point2: error: 9000 is not a wall of sector 2 (walls 12-15)"}},
      {"a loop that never closes",
       "open-loop",
       {"wall 14 point2: error: 13 leads to a wall already on the way, so the loop from wall 12 "
        "never comes back to it; point2 should probably be 15, which no wall leads to"}},
      {"nextwall neither -1 nor a wall",
       "bad-nextwall",
       {"wall 1 nextwall: error: 9000 is neither -1 (no wall behind) nor a wall (the map has "
        "walls 0-19)"}},
      {"nextsector neither -1 nor a sector",
       "bad-nextsector",
       {"wall 1 nextsector: error: 99 is neither -1 (no sector behind) nor a sector (the map has "
        "sectors 0-3)"}},
      {"nextsector -1, nextwall not",
       "half-link",
       {"wall 1 nextsector: error: -1 (no sector behind), but nextwall is 11; it should be 1, the "
        "sector of wall 11, or nextwall -1"}},
      {"nextwall -1, nextsector not",
       "lost-nextwall",
       {"wall 1 nextwall: error: -1 (no wall behind), but nextsector is 1; it should be 11, the "
        "wall of sector 1 along this one, or nextsector -1"}},
      {"sectnum outside the sectors",
       "bad-sectnum",
       {"sprite 2 sectnum: error: 9000 is not a sector (the map has sectors 0-3)"}},
      {"statnum outside 0 to 1023",
       "bad-statnum",
       {"sprite 3 statnum: error: 1024 is outside 0 to 1023"}},
      {"one-sided link",
       "one-sided",
       {"wall 1 nextwall: warning: wall 11 behind it does not lead back here (its nextwall is "
        "-1); its nextwall should be 1, or this nextwall is wrong"}},
      {"link outside its nextsector",
       "wrong-nextsector",
       {"wall 1 nextsector: warning: 2 is not the sector of wall 11 behind it; it should be 1"}},
      {"shared wall sides apart",
       "sides-apart",
       {"wall 1 nextwall: warning: this wall ends at (-1024, 512), but wall 11 behind it starts "
        "at (-1024, 412); the two should meet end to end"}},
      {"fewer than 3 walls",
       "two-walls",
       {"sector 4 wallnum: warning: 2 walls; a sector needs a loop of at least 3 walls"}},
      {"sprite outside its sector",
       "sprite-outside",
       {"sprite 4 sectnum: warning: the sprite at (1300, -450) lies outside sector 2; sectnum "
        "should be 3, the sector at that position"}},
      {"cursectnum not a sector",
       "bad-cursectnum",
       {"header cursectnum: warning: 4 is not a sector (the map has sectors 0-3); it should be 0, "
        "the sector of the start position, or 65535 for none"}},
      {"start outside cursectnum",
       "start-outside",
       {"header cursectnum: warning: the start position (500, -300) lies outside sector 0; "
        "cursectnum should be 2, the sector at that position"}},
      {"start outside every sector",
       "walls 3",
       {"header cursectnum: warning: the start position (64, 512) lies outside sector 0, and no "
        "sector holds it; it should move into sector 0"}},
  };
  for (const auto& row : rows) {
    const MapCheck check = check_made(row.maker);
    // A file that could not be read has no problems either, so without this line a row for a sound
    // map would pass although nothing was checked.
    EXPECT_EQ(check.read_error, 0) << row.maker;
    // The maker's arguments are in the message so that the failing map can be made again by hand.
    EXPECT_EQ(joined(lines_of(check)), joined(row.lines))
        << row.rule << " (quarrix_make_maps " << row.maker << ")";
  }
}

TEST_F(MapCheckTest, BytesAfterTheSpritesAreInformationAndCountAsNoProblem) {
  const MapCheck check = check_made("sample");
  EXPECT_EQ(joined(lines_of(check, true)),
            "file: information: 6 bytes after the last sprite; they are kept as they are\n");
  EXPECT_EQ(check.errors, 0);
  EXPECT_EQ(check.warnings, 0);
  EXPECT_EQ(check.informations, 1);
  EXPECT_EQ(check_summary_line("S.MAP", check), "S.MAP: 0 errors, 0 warnings");
  // A map that ends exactly after its last sprite gets no information line, so here the complete
  // list must be empty, not just its errors and warnings.
  EXPECT_TRUE(check_made("largest").problems.empty());
}

TEST_F(MapCheckTest, ErrorsComeFirstThenWarningsThenInformationEachInFileOrder) {
  // The changes are made in another order than the one expected below, so the report cannot match
  // by merely following them. The sample's 6 bytes after the last sprite supply the information
  // entry.
  Bytes b = sample();
  patch(b, ObjectType::sprite, 5, 15, -1);    // statnum: error
  patch(b, ObjectType::wall, 1, 5, 2);        // nextsector of another room: warning
  patch(b, ObjectType::sector, 3, 2, 0);      // wallnum 0: error
  patch(b, ObjectType::sprite, 0, 1, -1536);  // inside the pillar of room 0: warning
  patch(b, ObjectType::sprite, 0, 2, 0);
  const MapCheck check = check_bytes(b);
  std::vector<std::string> places;
  for (const auto& p : check.problems)
    places.push_back(std::string(severity_name(p.severity)) + " " + problem_place(p));
  // Severity decides first, then the place in the file: sector 3 comes before sprite 5 although
  // the sprite was patched first. Walls 16-19, left over by the wallnum of 0, add no error of
  // their own.
  EXPECT_EQ(places, (std::vector<std::string>{"error sector 3 wallnum", "error sprite 5 statnum",
                                              "warning wall 1 nextsector",
                                              "warning sprite 0 sectnum", "information file"}));
  EXPECT_EQ(check_summary_line("X", check), "X: 2 errors, 2 warnings");
}

TEST_F(MapCheckTest, EveryLengthShortOfTheCountsIsOneErrorAtTheCountThatIsCut) {
  const Bytes full = sample();
  // Sample: 4 sectors, 20 walls, 8 sprites, 6 bytes after them.
  const std::size_t walls_count = 22 + 4 * 40, walls = walls_count + 2,
                    sprites_count = walls + 20 * 32, sprites = sprites_count + 2,
                    end = sprites + 8 * 44;
  // Confirms the layout assumed above before the loop relies on it: the wall count is at 182,
  // walls from 184, the sprite count at 824, sprites from 826 to 1178, and 1184 bytes in all.
  ASSERT_EQ(full.size(), end + 6);
  // Runs up to and including the full size, so both the empty file and the whole sample are
  // covered.
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const MapCheck check = check_bytes(Bytes(full.begin(), full.begin() + static_cast<long>(n)));
    // Stays empty from 1178 bytes on, where all counted records are present. Below that, a limit
    // belongs to the next part: 182 bytes hold all sectors but no wall count, so count_cut is
    // wanted, and 184 bytes hold the count but no wall, so records_cut.
    std::string want;
    if (n < 22)
      want = "file short_for_header";
    else if (n < walls_count)
      want = "header numsectors records_cut";
    else if (n < walls)
      want = "header numwalls count_cut";
    else if (n < sprites_count)
      want = "header numwalls records_cut";
    else if (n < sprites)
      want = "header numsprites count_cut";
    else if (n < end)
      want = "header numsprites records_cut";
    // All errors are gathered, separated by "; ", so a second error at any length shows up as a
    // mismatch instead of going unnoticed.
    std::string got;
    for (const auto& p : check.problems)
      if (p.severity == CheckSeverity::error) {
        const char* rule = p.rule == CheckRule::short_for_header ? " short_for_header"
                           : p.rule == CheckRule::records_cut    ? " records_cut"
                           : p.rule == CheckRule::count_cut      ? " count_cut"
                                                                 : " other";
        got += (got.empty() ? "" : "; ") + problem_place(p) + rule;
      }
    EXPECT_EQ(got, want) << "the first " << n << " bytes";
    EXPECT_EQ(check.warnings, 0) << "the first " << n << " bytes";
    // Exactly 1178 bytes leave nothing over; the information begins with byte 1179.
    EXPECT_EQ(check.informations, n > end ? 1 : 0) << "the first " << n << " bytes";
  }
}

// One field to overwrite with patch. `n` counts objects from 0 and `field` counts from 1; the
// value is signed so that -1 and -2 can be written as such.
struct Change {
  ObjectType type;
  int n, field;
  std::int64_t value;
};

// Changes applied together to one copy of the sample, and the report they must give. Two changes
// are needed where both x and y of a sprite move.
struct EdgeRow {
  const char* what;
  std::vector<Change> changes;
  std::vector<std::string> lines;  // errors and warnings
};

// Single changes to the sample at the edges of the rules.
TEST_F(MapCheckTest, EdgesOfTheRules) {
  // Sector 0 of the sample has two loops, walls 0-3 and the pillar's 4-7. Sending wall 7 to wall 0
  // stays inside the sector, yet the way 4, 5, 6, 7, 0, 1, 2, 3 returns to 0 and not to 4. A
  // sector of 1 wall gets errors for what it leaves behind and also the warning about its size,
  // while a wallnum of 0 gets only an error.
  const EdgeRow rows[] = {
      {"point2 just past the last wall",
       {{ObjectType::wall, 19, 3, 20}},
       {"wall 19 point2: error: 20 is not a wall of sector 3 (walls 16-19)"}},
      {"point2 into another loop of its sector",
       {{ObjectType::wall, 7, 3, 0}},
       {"wall 7 point2: error: 0 leads to a wall already on the way, so the loop from wall 4 never "
        "comes back to it; point2 should probably be 4, which no wall leads to"}},
      {"point2 of the last wall to itself",
       {{ObjectType::wall, 3, 3, 3}},
       {"wall 3 point2: error: 3 leads to a wall already on the way, so the loop from wall 0 never "
        "comes back to it; point2 should probably be 0, which no wall leads to"}},
      {"nextwall -2",
       {{ObjectType::wall, 0, 4, -2}},
       {"wall 0 nextwall: error: -2 is neither -1 (no wall behind) nor a wall (the map has walls "
        "0-19)"}},
      {"nextsector just past the last sector",
       {{ObjectType::wall, 0, 5, 4}},
       {"wall 0 nextsector: error: 4 is neither -1 (no sector behind) nor a sector (the map has "
        "sectors 0-3)"}},
      {"statnum 0", {{ObjectType::sprite, 1, 15, 0}}, {}},
      {"statnum 1023", {{ObjectType::sprite, 1, 15, 1023}}, {}},
      {"statnum -1",
       {{ObjectType::sprite, 1, 15, -1}},
       {"sprite 1 statnum: error: -1 is outside 0 to 1023"}},
      {"sectnum 65535 is no sector for a sprite",
       {{ObjectType::sprite, 1, 14, 65535}},
       {"sprite 1 sectnum: error: 65535 is not a sector (the map has sectors 0-3)"}},
      {"sectnum just past the last sector",
       {{ObjectType::sprite, 1, 14, 4}},
       {"sprite 1 sectnum: error: 4 is not a sector (the map has sectors 0-3)"}},
      {"a sprite on the wall between two rooms is in both",
       {{ObjectType::sprite, 2, 1, -1024}},
       {}},
      {"a sprite in the hole of a pillar is in no sector",
       {{ObjectType::sprite, 0, 1, -1536}, {ObjectType::sprite, 0, 2, 0}},
       {"sprite 0 sectnum: warning: the sprite at (-1536, 0) lies outside sector 0, and no "
        "sector holds it; it should move into sector 0"}},
      {"a sector of 1 wall",
       {{ObjectType::sector, 3, 2, 1}},
       {"sector 3 wallnum: error: walls 17-19 after its walls belong to no sector; wallnum 1 "
        "should be 4 to hold them",
        "wall 16 point2: error: 17 is not a wall of sector 3 (wall 16)",
        "sector 3 wallnum: warning: 1 wall; a sector needs a loop of at least 3 walls"}},
  };
  for (const auto& row : rows) {
    // Every row starts from a fresh sample, so changes do not add up from row to row.
    Bytes b = sample();
    for (const Change& c : row.changes)
      patch(b, c.type, c.n, c.field, c.value);
    EXPECT_EQ(joined(lines_of(check_bytes(b))), joined(row.lines)) << row.what;
  }
}

// One sector of 200 walls (a triangle whose bottom edge is cut into 198 walls, corners
// (0, 0), (12672, 0), (0, 4096)): points are tested against the walls near them only.
TEST_F(MapCheckTest, PositionsInASectorOfManyWalls) {
  ASSERT_TRUE(make_map("walls 200", dir.file("W.MAP")));
  const Bytes walls = read_bytes(dir.file("W.MAP"));
  // The slanted edge joins (12672, 0) and (0, 4096), and points on an edge count as inside. At y
  // 2048 it passes through x 6336 exactly, so 6337 is outside. At y 1 it is at x 12668.9, which
  // separates 12668 from 12669. At x 3200 it is at y 3061.7, between 3000 and 3100.
  const struct {
    std::int64_t x, y;
    bool inside;
  } points[] = {
      {32, 512, true},     {6335, 2048, true},  {6336, 2048, true}, {6337, 2048, false},
      {100, 0, true},      {100, -1, false},    {0, 4096, true},    {0, 4097, false},
      {-1, 100, false},    {12672, 0, true},    {12673, 0, false},  {12668, 1, true},
      {12669, 1, false},   {3200, 3100, false}, {3200, 3000, true}, {12000, 100, true},
      {12000, 300, false},
  };
  for (const auto& pt : points) {
    Bytes b = walls;
    patch(b, ObjectType::sprite, 0, 1, pt.x);
    patch(b, ObjectType::sprite, 0, 2, pt.y);
    const MapCheck check = check_bytes(b);
    // Only sprite 0 moves, so the one possible warning is about that sprite.
    EXPECT_EQ(check.warnings, pt.inside ? 0 : 1) << "(" << pt.x << ", " << pt.y << ")";
    EXPECT_EQ(check.errors, 0);
  }
}

// Where to put a sprite that lies outside its sector is looked up for the first 4096 only.
TEST_F(MapCheckTest, ThousandsOfMisplacedSpritesAreAllListed) {
  ASSERT_TRUE(make_map("too-many-sprites", dir.file("S.MAP")));
  Bytes b = read_bytes(dir.file("S.MAP"));
  // Each sprite is given the room after its own, with room 3 going round to 0, so all 4097 are
  // misplaced while every sectnum is still a valid sector.
  for (int i = 0; i < 4097; ++i)
    patch(b, ObjectType::sprite, i, 14, (i + 1) % 4);  // sprite i lies in room i % 4
  const MapCheck check = check_bytes(b);
  ASSERT_EQ(check.warnings, 4097);
  const auto lines = lines_of(check);
  EXPECT_EQ(lines.at(1),
            "sprite 0 sectnum: warning: the sprite at (-1948, -412) lies outside sector 1; sectnum "
            "should be 0, the sector at that position");
  // Sprite 4096 is the 4097th misplaced one, just past the lookups. Its warning is still given,
  // but names no sector to use.
  EXPECT_EQ(lines.back(),
            "sprite 4096 sectnum: warning: the sprite at (-1724, -412) lies outside sector 1; "
            "sectnum should be the sector that holds it");
}

// Maps the builder makes: loops of four walls around the given centres.
void square(Bytes& b, std::size_t wall_at, int first, int cx, int cy, int size) {
  const int xs[] = {cx - size, cx + size, cx + size, cx - size};
  const int ys[] = {cy - size, cy - size, cy + size, cy + size};
  for (int i = 0; i < 4; ++i) {
    const std::size_t at = wall_at + 32 * static_cast<std::size_t>(first + i);
    put_le(b, at, xs[i], 4);
    put_le(b, at + 4, ys[i], 4);
    put_le(b, at + 8, first + (i + 1) % 4, 2);
    put_le(b, at + 10, -1, 2);
    put_le(b, at + 12, -1, 2);
  }
}

// Two sectors of 4 walls each; `version` in the header, start at (0, 0) in sector 0.
Bytes two_rooms(std::int64_t version, int ptr0, int ptr1) {
  // Header, two sectors, wall count, eight walls and sprite count: 362 bytes. The zeros stand for
  // everything not written below, including no sprites, the start position and cursectnum 0.
  Bytes b(22 + 2 * 40 + 2 + 8 * 32 + 2, 0);
  put_le(b, 0, version, 4);
  put_le(b, 20, 2, 2);
  put_le(b, 22, ptr0, 2);
  put_le(b, 24, 4, 2);
  put_le(b, 62, ptr1, 2);
  put_le(b, 64, 4, 2);
  const std::size_t walls = 22 + 80 + 2;
  put_le(b, walls - 2, 8, 2);
  // The first square goes where sector 0 points, so the start at (0, 0) is inside sector 0
  // whichever order the walls have. `ptr0` and `ptr1` must be 0 and 4 in either order, or the
  // squares would overwrite each other or leave the eight walls. The rooms end at x 512 and begin
  // at x 3584, so they do not touch.
  square(b, walls, ptr0, 0, 0, 512);
  square(b, walls, ptr1, 4096, 0, 512);
  return b;
}

TEST_F(MapCheckTest, VersionsEightAndNineAreCheckedAndOthersAreNot) {
  for (const std::int64_t version : {7, 8, 9})
    EXPECT_TRUE(check_bytes(two_rooms(version, 0, 4)).problems.empty()) << version;
  // 0x46464646 is four letters F, the value a working copy shows when its own header is read as a
  // version.
  for (const std::int64_t version : {0, 6, 10, 0x46464646}) {
    const MapCheck check = check_bytes(two_rooms(version, 0, 4));
    // One problem and no more: after an unknown version nothing else is checked. ASSERT also
    // guards the index below.
    ASSERT_EQ(check.problems.size(), 1u) << version;
    EXPECT_EQ(check.problems[0].rule, CheckRule::wrong_version);
  }
}

TEST_F(MapCheckTest, SectorsMayListTheirWallsInAnyOrder) {
  EXPECT_TRUE(check_bytes(two_rooms(7, 4, 0)).problems.empty());
  // Sector 1 no longer starts at wall 0: the first loop belongs to no sector.
  Bytes b = two_rooms(7, 4, 0);
  // Byte 62 is the wallptr of sector 1, at 22 + 40. Both sectors now claim walls 4-7, so one
  // change gives two errors: walls 0-3 have no sector, and the ranges overlap.
  put_le(b, 62, 4, 2);
  EXPECT_EQ(joined(lines_of(check_bytes(b))),
            "sector 0 wallptr: error: walls 0-3 before its walls belong to no sector; wallptr 4 "
            "should be 0 to hold them\n"
            "sector 1 wallptr: error: its walls 4-7 overlap those of sector 0 (walls 4-7); each "
            "wall belongs to one sector, so this wallptr should be 8 or sector 0 should hold fewer "
            "walls\n");
  b = two_rooms(7, 4, 0);
  put_le(b, 64, 3, 2);  // sector 1: walls 0-2, wall 3 to no sector
  // Together with the wallnum of 3, sector 1 now holds walls 1-3. Wall 0 is left over in front,
  // and wall 3, whose point2 closed the square at wall 0, leads out of its sector.
  put_le(b, 62, 1, 2);
  EXPECT_EQ(joined(lines_of(check_bytes(b))),
            "sector 1 wallptr: error: wall 0 before its walls belongs to no sector; wallptr 1 "
            "should be 0 to hold them\n"
            "wall 3 point2: error: 0 is not a wall of sector 1 (walls 1-3)\n");
}

TEST_F(MapCheckTest, TheWorkingCopyIsCheckedWithTheTrueHeaderAndItsEdits) {
  ASSERT_TRUE(make_map("sample", dir.file("SAMPLE.MAP")));
  // Taken before the document is opened, to compare with the source map at the end.
  const Bytes before = read_bytes(dir.file("SAMPLE.MAP"));
  MapDocument doc;
  doc.open_map(dir.file("SAMPLE.MAP"));
  doc.make_working_copy();
  // The working copy does not hold a usable header itself, so the caller must pass the document's
  // true_header; without it the check ends at mapversion.
  EXPECT_EQ(check_map(doc.working_copy(), &doc.true_header).errors, 0);
  // Its own first 22 bytes are letters F: no map of a known version.
  EXPECT_EQ(lines_of(check_map(doc.working_copy())).at(0).substr(0, 40),
            "header mapversion: error: not a map of v");

  ObjectFields fields{};
  // The whole wall is read first because write_object takes all its fields; only point2, index 3,
  // is then changed.
  doc.read_object(ObjectType::wall, 13, fields);
  fields[3] = 9000;
  doc.write_object(ObjectType::wall, 13, fields);
  // Read after the edit and before the check, so any difference found later can only come from the
  // check.
  const Bytes copy = read_bytes(doc.working_copy_path());
  EXPECT_EQ(joined(lines_of(check_map(doc.working_copy(), &doc.true_header))),
            "wall 13 point2: error: 9000 is not a wall of sector 2 (walls 12-15)\n");
  EXPECT_EQ(read_bytes(doc.working_copy_path()), copy) << "the check wrote";
  EXPECT_EQ(read_bytes(dir.file("SAMPLE.MAP")), before);
}

TEST_F(MapCheckTest, FilesThatCannotBeReadSayWhy) {
  ASSERT_TRUE(make_map("sample", dir.file("SAMPLE.MAP")));
  ::mkdir(dir.file("FOLDER.MAP").c_str(), 0700);
  // read_error holds the system's errno value, which lets a caller tell a missing file from a
  // folder.
  EXPECT_EQ(check_map_file(dir.file("MISSING.MAP")).read_error, ENOENT);
  EXPECT_EQ(check_map_file(dir.file("FOLDER.MAP")).read_error, EISDIR);
  RecordFile unusable = open_record_file(dir.file("SAMPLE.MAP"), O_RDONLY);
  // The file exists and was opened normally; the mark alone must make the check refuse it with
  // EBADF.
  unusable.mark_unusable();
  const MapCheck check = check_map(unusable);
  EXPECT_EQ(check.read_error, EBADF);
  // A failed read is told through read_error only, so callers must look there before they take an
  // empty list for a sound map.
  EXPECT_TRUE(check.problems.empty());
}

}  // namespace
}  // namespace quarrix
