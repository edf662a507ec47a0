/*
 * Plays key scripts through the whole program on one small map and checks where the links between
 * sectors, walls and sprites lead. The fixture writes the map, and play() runs a new ProgramState
 * until its script is used up, then hands back the place shown, rows 22 and 23 and the state of
 * the highlight. Most tests are tables of scripts whose rows are separate runs, so each row begins
 * with an empty jump trail. Row 22 carries the messages of G and Backspace, and row 23 describes
 * the selected field or the bit under the editor's cursor.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "shell/browser.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/map_builder.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

constexpr ObjectType k_sector = ObjectType::sector, k_wall = ObjectType::wall,
                     k_sprite = ObjectType::sprite;
// Field numbers count from 1 within a type, so a number means nothing without its type: 4 is
// nextwall in a wall but cstat in a sprite.
constexpr int k_wallptr = 1, k_wallnum = 2, k_ceilstat = 5, k_floorstat = 6;
constexpr int k_point2 = 3, k_nextwall = 4, k_nextsector = 5, k_cstat = 6;
constexpr int k_sprite_cstat = 4, k_sectnum = 14, k_owner = 17;

struct Place {
  ObjectType type;
  int object, field;
};

// What is left after a run. It is copied out because the ProgramState ends with play(), while the
// console lives on and is drawn over by the next run.
struct Played {
  Place place;
  std::string row22, row23;
  bool highlighted;       // the selected field's value is drawn light green on red
  int search_range_last;  // the search's objects: the whole type on screen
};

// Four sectors (0 and 1 rooms of four walls each, 2 and 3 naming walls that do not
// exist), eight walls and four sprites, with every link valid, -1 and out of range.
class BrowserLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    MapBuilder m(4, 8, 4);
    m.set(k_sector, 0, k_wallptr, 0).set(k_sector, 0, k_wallnum, 4);
    m.set(k_sector, 1, k_wallptr, 4).set(k_sector, 1, k_wallnum, 4);
    // The two ways to miss the walls: 65535 is the largest value of an unsigned 16-bit field, and
    // 8 is the first number past walls 0 to 7.
    m.set(k_sector, 2, k_wallptr, 65535).set(k_sector, 3, k_wallptr, 8);
    m.set(k_sector, 0, k_ceilstat, 3).set(k_sector, 0, k_floorstat, 1);
    for (int w = 0; w < 8; ++w) {
      // Closes two loops of four: walls 0, 1, 2 lead on to the next wall and wall 3 back to 0;
      // likewise wall 7 leads back to 4.
      m.set(k_wall, w, k_point2, w % 4 == 3 ? w - 3 : w + 1);
      m.set(k_wall, w, k_nextwall, -1).set(k_wall, w, k_nextsector, -1);
    }
    // Walls 1 and 7 are the one proper pair: each names the other wall and the sector that wall
    // belongs to.
    m.set(k_wall, 1, k_nextwall, 7).set(k_wall, 1, k_nextsector, 1);
    m.set(k_wall, 7, k_nextwall, 1).set(k_wall, 7, k_nextsector, 0);
    // Only one of the two links is broken in each wall, so a message about nextwall cannot come
    // from nextsector or the other way round.
    m.set(k_wall, 2, k_nextwall, 9000).set(k_wall, 3, k_nextsector, 5);
    // These replace the loop links set above. Walls 5 and 6 still belong to sector 1, because
    // membership comes from its wallptr 4 and wallnum 4, so the step to the parent still works
    // from wall 6.
    m.set(k_wall, 5, k_point2, 65535).set(k_wall, 6, k_point2, 8);
    // 17 is 16 + 1, so bits 4 and 0 are set.
    m.set(k_wall, 0, k_cstat, 17);
    m.set(k_sprite, 0, k_sectnum, 1).set(k_sprite, 0, k_owner, 1);
    m.set(k_sprite, 1, k_sectnum, 7).set(k_sprite, 1, k_owner, -1);
    m.set(k_sprite, 2, k_sectnum, 65535).set(k_sprite, 2, k_owner, 99);
    m.set(k_sprite, 3, k_owner, 3);
    m.write(tmp.path() / "LINKS.MAP");
  }

  // Running out of keys is the expected end: it leaves the last screen standing to be read. A
  // script that quits the program instead fails here, with its keys in the message.
  Played play(const std::string& keys) {
    con.queue_script(parse_key_script(keys));
    ProgramState ps(con, shell_screens());
    EXPECT_EQ(run_program(ps, (tmp.path() / "LINKS.MAP").string()), ProgramEnd::script_exhausted)
        << keys;
    const int f = ps.current_field;
    return {{ps.current_type, ps.current_object, ps.current_field},
            con.row_text(22),
            con.row_text(23),
            con.cell_attr(field_row(f), field_value_column(f) + 1) == attr(10, 4),
            ps.search.object_range_last};
  }

  // The keys that show object n of a type with field f selected.
  static std::string select(ObjectType type, int n, int field) {
    // The first Right only switches the selection on at field 1, so field n takes n - 1 more. For
    // wall 3 and field 3 the script is Alt+2 J "3" Enter Right Right Right.
    std::string keys =
        "Alt+" + std::to_string(type_number(type)) + " J \"" + std::to_string(n) + "\" Enter Right";
    for (int i = 1; i < field; ++i)
      keys += " Right";
    return keys;
  }

  CurrentDirGuard cwd;
  TempDir tmp;
  MemoryBackend backend;
  // Built from backend, so it must stay declared after it; members are also destroyed in reverse
  // order, which ends the console first.
  TextConsole con{backend, true};
};

struct FollowRow {
  Place from;
  // The test puts the three leading blanks in front. An empty note means that the whole row must
  // be blank.
  const char* note;  // row 23 before G, from column 4
  bool moves;
  // Left empty when moves is false: the test then expects the place in from, unchanged.
  Place to;
  const char* message;  // row 22 when nothing moves
};

// Every link field valid, -1 (65535 in an unsigned field) and out of range, then the
// steps to the parent.
TEST_F(BrowserLinks, GFollowsEveryLinkOrSaysWhyNot) {
  // A jump to another type selects field 1 there, while a jump within a type keeps the field, so
  // point2 of wall 3 leads to point2 of wall 0. A field that is no link goes to the parent: a wall
  // to its sector, a sprite to the sector in sectnum, and a sector to its first wall. The last row
  // shows that this step fails with the same message as the link itself.
  const FollowRow rows[] = {
      {{k_sector, 1, k_wallptr}, "-> wall 4 of sector 1", true, {k_wall, 4, 1}, ""},
      {{k_sector, 2, k_wallptr},
       "-> 65535: not a wall (0 to 7)",
       false,
       {},
       "wallptr is 65535: not a wall (0 to 7)"},
      {{k_sector, 3, k_wallptr},
       "-> 8: not a wall (0 to 7)",
       false,
       {},
       "wallptr is 8: not a wall (0 to 7)"},
      {{k_wall, 3, k_point2}, "-> wall 0 of sector 0", true, {k_wall, 0, k_point2}, ""},
      {{k_wall, 5, k_point2},
       "-> 65535: not a wall (0 to 7)",
       false,
       {},
       "point2 is 65535: not a wall (0 to 7)"},
      {{k_wall, 6, k_point2},
       "-> 8: not a wall (0 to 7)",
       false,
       {},
       "point2 is 8: not a wall (0 to 7)"},
      {{k_wall, 1, k_nextwall}, "-> wall 7 of sector 1", true, {k_wall, 7, k_nextwall}, ""},
      {{k_wall, 0, k_nextwall},
       "-> none: no other side",
       false,
       {},
       "nextwall is -1: a white wall has no other side"},
      {{k_wall, 2, k_nextwall},
       "-> 9000: not a wall (0 to 7)",
       false,
       {},
       "nextwall is 9000: not a wall (0 to 7)"},
      {{k_wall, 7, k_nextsector}, "-> sector 0", true, {k_sector, 0, 1}, ""},
      {{k_wall, 0, k_nextsector},
       "-> none: no other side",
       false,
       {},
       "nextsector is -1: a white wall has no other side"},
      {{k_wall, 3, k_nextsector},
       "-> 5: not a sector (0 to 3)",
       false,
       {},
       "nextsector is 5: not a sector (0 to 3)"},
      {{k_sprite, 0, k_sectnum}, "-> sector 1", true, {k_sector, 1, 1}, ""},
      {{k_sprite, 2, k_sectnum},
       "-> 65535: not a sector (0 to 3)",
       false,
       {},
       "sectnum is 65535: not a sector (0 to 3)"},
      {{k_sprite, 1, k_sectnum},
       "-> 7: not a sector (0 to 3)",
       false,
       {},
       "sectnum is 7: not a sector (0 to 3)"},
      {{k_sprite, 0, k_owner}, "-> sprite 1", true, {k_sprite, 1, k_owner}, ""},
      {{k_sprite, 1, k_owner},
       "-> none: no owner",
       false,
       {},
       "owner is -1: this sprite has no owner"},
      {{k_sprite, 2, k_owner},
       "-> 99: not a sprite (0 to 3)",
       false,
       {},
       "owner is 99: not a sprite (0 to 3)"},
      // Any other field: the parent.
      {{k_wall, 6, k_cstat}, "cstat: none", true, {k_sector, 1, 1}, ""},
      {{k_sprite, 0, k_sprite_cstat}, "cstat: none", true, {k_sector, 1, 1}, ""},
      {{k_sector, 1, k_wallnum}, "", true, {k_wall, 4, 1}, ""},
      {{k_sprite, 1, 1}, "", false, {}, "sectnum is 7: not a sector (0 to 3)"},
  };
  for (const FollowRow& r : rows) {
    const std::string keys = select(r.from.type, r.from.object, r.from.field);
    const std::string where = keys + " G";
    // Two runs are needed, because a successful jump replaces row 23 with the note of the field it
    // arrives at.
    const Played before = play(keys);
    EXPECT_EQ(before.row23, r.note[0] ? std::string("   ") + r.note : "") << where;
    const Played after = play(keys + " \"G\"");
    const Place want = r.moves ? r.to : r.from;
    EXPECT_EQ(after.place.type, want.type) << where;
    EXPECT_EQ(after.place.object, want.object) << where;
    EXPECT_EQ(after.place.field, want.field) << where;
    EXPECT_TRUE(after.highlighted) << where;
    // Eight walls end at 7; the four sectors and the four sprites both end at 3. The search range
    // has to follow the type that the jump brought on screen.
    EXPECT_EQ(after.search_range_last, want.type == k_wall ? 7 : 3) << where;
    EXPECT_EQ(after.row22, r.moves ? "" : std::string("   ") + r.message) << where;
  }
}

struct TrailRow {
  const char* keys;
  Place at;
  const char* row22;
};

// With the selection just shown on sprite field 1, G takes the parent step. In the long scripts
// Right Right moves the field from 1 to 3 after the jumps, so returning to field 1 proves that the
// trail stores the field as well as the object. In the script for sprite 3, Left wraps from field
// 1 to 23 and six more reach 17, owner, which names sprite 3 itself.
TEST_F(BrowserLinks, BackspaceRetracesTheJumpsWhateverMovedBetween) {
  const char* empty = "   nothing to go back to: the trail of G jumps is empty";
  // Sprite 0 (field 1) -> sector 1 -> wall 4; Alt+1 shows sector 3 (wall 4 is beyond the
  // sectors), arrows move the selection; each Backspace goes back to where a jump left
  // from, the latest first.
  const TrailRow rows[] = {
      {"Right Backspace", {k_sector, 0, 1}, empty},
      {"Alt+3 Right \"G\" \"G\"", {k_wall, 4, 1}, ""},
      {"Alt+3 Right \"G\" \"G\" Alt+1", {k_sector, 3, 1}, ""},
      {"Alt+3 Right \"G\" \"G\" Alt+1 Right Right Backspace", {k_sector, 1, 1}, ""},
      {"Alt+3 Right \"G\" \"G\" Alt+1 Right Right Backspace Backspace", {k_sprite, 0, 1}, ""},
      {"Alt+3 Right \"G\" \"G\" Alt+1 Right Right Backspace Backspace Backspace",
       {k_sprite, 0, 1},
       empty},
      // A failed G and a link to its own object are no steps.
      {"Alt+3 J \"1\" Enter Right \"G\" Backspace", {k_sprite, 1, 1}, empty},
      {"Alt+3 J \"3\" Enter Right Left Left Left Left Left Left Left \"G\" Backspace",
       {k_sprite, 3, k_owner},
       empty},
      // The first G with the selection off only shows the selection.
      {"\"G\"", {k_sector, 0, 1}, ""},
      {"\"G\" Backspace", {k_sector, 0, 1}, empty},
      {"\"G\" \"G\"", {k_wall, 0, 1}, ""},
  };
  for (const TrailRow& r : rows) {
    const Played p = play(r.keys);
    EXPECT_EQ(p.place.type, r.at.type) << r.keys;
    EXPECT_EQ(p.place.object, r.at.object) << r.keys;
    EXPECT_EQ(p.place.field, r.at.field) << r.keys;
    EXPECT_TRUE(p.highlighted) << r.keys;
    EXPECT_EQ(p.row22, r.row22) << r.keys;
  }
}

// Round wall 0's loop by point2: jump k leaves from wall (k - 1) mod 4.
TEST_F(BrowserLinks, TheTrailKeepsTheLatestHundredSteps) {
  // One jump more than the trail holds, so the first one, from wall 0, is dropped and the oldest
  // step left is from wall 1.
  std::string keys = select(k_wall, 0, k_point2);
  for (int i = 0; i < 101; ++i)
    keys += " \"G\"";
  for (int i = 0; i < 100; ++i)
    keys += " Backspace";
  const Played back = play(keys);
  EXPECT_EQ(back.place.object, 1) << "back where the second jump left from";
  // The 101 jumps end on wall 1 as well (101 mod 4), so the object alone would not show that the
  // Backspaces worked. The blank row 22 does: the hundredth still found a step.
  EXPECT_EQ(back.row22, "");
  // With a longer trail this extra Backspace would reach wall 0; here it must stay on wall 1 and
  // report the empty trail.
  const Played beyond = play(keys + " Backspace");
  EXPECT_EQ(beyond.place.object, 1);
  EXPECT_EQ(beyond.row22, "   nothing to go back to: the trail of G jumps is empty");
}

// Esc leaves the map; the file dialog's list opens it again at the same place.
TEST_F(BrowserLinks, LeavingTheMapEndsTheTrail) {
  const Played p = play("Right \"G\" Esc Tab Enter Backspace");
  // G went from sector 0 to wall 0 before Esc. A trail that outlived the map would bring the
  // sector back.
  EXPECT_EQ(p.place.type, k_wall);
  EXPECT_EQ(p.row22, "   nothing to go back to: the trail of G jumps is empty");
}

struct NoteRow {
  const char* keys;
  const char* row23;
};

TEST_F(BrowserLinks, RowTwentyThreeFollowsEveryMoveEditAndChangeOfType) {
  // The first Right shows field 1 and four more reach field 5. Sector 0 holds 3 there, bits 0 and
  // 1, hence "parallaxing, sloped".
  const std::string ceilstat = "Right Right Right Right Right";
  const NoteRow rows[] = {
      {"", ""},
      {"Right", "   -> wall 0 of sector 0"},
      {"Right Right", ""},
      {"Right Right Right Right Right", "   ceilstat: parallaxing, sloped"},
      {"Right Right Right Right Right \"+\"", "   ceilstat: none"},
      {"Right Right Right Right Right Enter Tab Space Enter", "   ceilstat: sloped"},
      {"Right Right Right Right Right Enter Esc", "   ceilstat: parallaxing, sloped"},
      {"Right Right Right Right Right F2", "   ceilstat: parallaxing, sloped"},
      {"Right Right Right Right Right J Esc", "   ceilstat: parallaxing, sloped"},
      {"Right Right Right Right Right Right Alt+2", "   cstat: blocking, masked"},
      {"Right Right Right Right Right Right Alt+2 Alt+3", ""},
      {"Right Right Right Right Right Right Alt+2 Up", "   -> wall 1 of sector 0"},
  };
  // Each run reads the map file again, so the edit that clears bit 0 and leaves 2, "sloped", is
  // not seen by later rows. In the rows with six Rights the selection stays on field 6 across
  // Alt+2 and Alt+3: cstat in a wall, a field without a note in a sprite. Up then goes from 6 to
  // 3, point2.
  for (const NoteRow& r : rows)
    EXPECT_EQ(play(r.keys).row23, r.row23) << r.keys;
  EXPECT_EQ(play(ceilstat + " F2").row22, "");
}

TEST_F(BrowserLinks, TheBitEditorNamesTheBitUnderItsCursor) {
  // Wall 0's cstat is 17: blocking and masking wall.
  const std::string editor = select(k_wall, 0, k_cstat) + " Enter Tab ";
  const NoteRow rows[] = {
      {"", "   bit 0: blocking - on"},
      {"Left", "   bit 1: swap bottoms of invisible walls - off"},
      {"Left Left Left Left", "   bit 4: masking wall - on"},
      {"Left Left Left Left Space", "   bit 4: masking wall - off"},
      {"Left Left Left Left Space \"1\"", "   bit 4: masking wall - on"},
      {"Left Left Left Left Left Left Left Left Left Left", "   bit 10: reserved - off"},
      {"Right", "   bit 15: reserved - off"},
      {"Backspace", "   bit 0: blocking - off"},
      {"F2", "   bit 0: blocking - on"},
      {"\"x\"", "   bit 0: blocking - on"},
      {"Tab", ""},
      {"Tab Tab", "   bit 0: blocking - on"},
      {"Space Enter", "   cstat: masked"},
  };
  // The last row clears bit 0 of 17 and accepts 16. Once the editor is closed, row 23 lists the
  // set flags again instead of naming one bit.
  for (const NoteRow& r : rows)
    EXPECT_EQ(play(editor + r.keys).row23, r.row23) << r.keys;
  EXPECT_EQ(play(select(k_wall, 0, 7) + " Enter Tab").row23, "") << "picnum has no flags";
}

// In a search-and-replace run row 23 is the run's: the hit's bit editor leaves it alone.
TEST_F(BrowserLinks, TheBitEditorOfASearchHitLeavesRowTwentyThreeToTheRun) {
  // and Replace over every field of the sectors; Space skips the hits before ceilstat.
  con.queue_script(parse_key_script("F5 Space F5 Space Space Space Space Tab"));
  ProgramState ps(con, shell_screens());
  EXPECT_EQ(run_program(ps, (tmp.path() / "LINKS.MAP").string()), ProgramEnd::script_exhausted);
  // Stops the test if the Spaces led to another field, since the check below would then pass
  // without proving anything.
  ASSERT_EQ(ps.current_field, k_ceilstat);
  EXPECT_EQ(con.row_text(23).find("parallaxing"), std::string::npos) << con.row_text(23);
}

}  // namespace
}  // namespace quarrix
