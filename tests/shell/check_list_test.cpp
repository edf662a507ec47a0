// F4 in the browser: the check list over the browser, through the whole program on the
// memory console.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/map_builder.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

namespace fs = std::filesystem;

// Every cell of the screen, character and attribute.
std::vector<std::uint16_t> screen_cells(const TextConsole& con) {
  // Cells go in row by row, so row r, column c lands at index (r - 1) * 80 + (c - 1). The
  // character is in the high byte and the attribute in the low one, which is why tests mask with
  // 0xFF to look at the colour alone.
  std::vector<std::uint16_t> all;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      all.push_back(static_cast<std::uint16_t>(con.cell_char(r, c) << 8 | con.cell_attr(r, c)));
  return all;
}

// What one run leaves behind, copied out because the console and program state are locals of
// play() and gone when it returns. Both vectors count from 0: rows[3] is screen row 4.
struct Played {
  ProgramEnd end;
  ObjectType type;
  int object;
  int field;
  bool select_on;
  std::vector<std::uint16_t> cells;
  std::vector<std::string> rows;  // rows 1..25 as text
};

class CheckListTest : public ::testing::Test {
 protected:
  // args goes to the shell unquoted and so may hold several words, while the path is quoted as
  // one. A failed ASSERT returns only from this helper, not from the test that called it.
  void make(const std::string& args, const std::string& name) {
    const std::string cmd =
        std::string(QUARRIX_MAKE_MAPS) + " " + args + " '" + (tmp.path() / name).string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  Played play(const std::string& name, const std::string& keys) {
    CurrentDirGuard cwd;
    MemoryBackend backend;
    TextConsole con(backend, true);
    con.queue_script(parse_key_script(keys));
    ProgramState ps(con, shell_screens());
    Played r;
    r.end = run_program(ps, (tmp.path() / name).string());
    r.type = ps.current_type;
    r.object = ps.current_object;
    r.field = ps.current_field;
    r.select_on = ps.field_select_on;
    r.cells = screen_cells(con);
    for (int row = 1; row <= 25; ++row)
      r.rows.push_back(con.row_text(row));
    return r;
  }
  TempDir tmp;
};

// Two runs of the same keys, one with a visit to the box added, must end alike. The first Right
// only shows the selection and the second moves it, so the browser stands on wall 1, field 2 when
// F4 comes.
TEST_F(CheckListTest, EscAndEverythingBeforeItLeaveTheBrowserCellForCell) {
  make("bad-point2", "BAD.MAP");
  const std::string before = "Alt+2 \"+\" Right Right";
  const Played without = play("BAD.MAP", before);
  // The Esc after F1 Space must not close the check list itself: the Down behind it would then
  // move the browser's selection. The last sequence holds keys that have no use in the box.
  for (const char* in_box : {"", "Down Down End Home PgDn PgUp Up", "F2 Down", "F1 Space Esc Down",
                             "x 7 Tab Left Right F3 F5"}) {
    const Played with = play("BAD.MAP", before + " F4 " + in_box + " Esc");
    EXPECT_EQ(with.end, ProgramEnd::script_exhausted) << in_box;
    for (std::size_t i = 0; i < with.cells.size(); ++i)
      if (with.cells[i] != without.cells[i]) {
        // Only the first differing cell is reported. Index 1110 gives row 1110 / 80 + 1 = 14 and
        // column 1110 % 80 + 1 = 31; both are written before std::hex, so they stay decimal.
        ADD_FAILURE() << "after F4 " << in_box << " Esc: row " << i / 80 + 1 << " column "
                      << i % 80 + 1 << " holds " << std::hex << with.cells[i] << " instead of "
                      << without.cells[i];
        break;
      }
    EXPECT_EQ(with.type, ObjectType::wall);
    EXPECT_EQ(with.object, 1);
    EXPECT_EQ(with.field, 2);
  }
}

TEST_F(CheckListTest, EnterGoesToTheObjectAndFieldOfTheChosenProblem) {
  make("bad-point2", "BAD.MAP");        // wall 2 point2, wall 13 point2, bytes after sprites
  make("bad-statnum", "STATNUM.MAP");   // sprite 3 statnum, bytes after sprites
  make("bad-cursectnum", "START.MAP");  // header cursectnum, bytes after sprites
  // BAD.MAP lists three problems, so Down and End Up both reach the second. Where a problem lies
  // in no object, as with the header's cursectnum, the expected place is where the map opened:
  // sector 0, field 1, nothing selected.
  const struct {
    const char* map;
    const char* keys;  // in the box
    ObjectType type;
    int object, field;
    bool select_on;
  } cases[] = {
      {"BAD.MAP", "", ObjectType::wall, 2, 3, true},
      {"BAD.MAP", "Down", ObjectType::wall, 13, 3, true},
      {"BAD.MAP", "End Up", ObjectType::wall, 13, 3, true},
      {"BAD.MAP", "Down Down Down Down Home", ObjectType::wall, 2, 3, true},
      // The bytes after the sprites are in no object: Enter closes the box only.
      {"BAD.MAP", "PgDn", ObjectType::sector, 0, 1, false},
      {"STATNUM.MAP", "", ObjectType::sprite, 3, 15, true},
      {"START.MAP", "", ObjectType::sector, 0, 1, false},
  };
  for (const auto& c : cases) {
    const Played r = play(c.map, std::string("F4 ") + c.keys + " Enter");
    const std::string what = std::string(c.map) + ": " + c.keys;
    EXPECT_EQ(r.end, ProgramEnd::script_exhausted) << what;
    EXPECT_EQ(r.type, c.type) << what;
    EXPECT_EQ(r.object, c.object) << what;
    EXPECT_EQ(r.field, c.field) << what;
    EXPECT_EQ(r.select_on, c.select_on) << what;
    EXPECT_EQ(r.rows[3], " Basic MAP information:") << what << ": the box is gone";
  }
  // The chosen field is the one shown highlighted: sprite 3's statnum, row 14, column 71.
  const Played r = play("STATNUM.MAP", "F4 Enter");
  EXPECT_EQ(r.rows[8].substr(0, 17), " SPRITE Number 3 ");
  // Fields stand three to a row from row 10: for field 15, (15 - 1) / 3 = 4 with remainder 2,
  // hence row 14, third column. The other index is column 45, the value beside it, which must not
  // be highlighted.
  EXPECT_EQ(r.cells[13 * 80 + 70] & 0xFF, attr(10, 4));
  EXPECT_NE(r.cells[13 * 80 + 44] & 0xFF, attr(10, 4));
}

TEST_F(CheckListTest, ALongListScrollsAndShowsWhereItStands) {
  // No sectors: each of the 30 sprites names a sector that is not there, and the start
  // names none either.
  MapBuilder m(0, 0, 30);
  m.write(tmp.path() / "MANY.MAP");
  const auto row_of = [](const Played& r, int row) {
    return r.rows[static_cast<std::size_t>(row - 1)];
  };
  Played r = play("MANY.MAP", "F4");
  EXPECT_NE(row_of(r, 5).find("Map check:  30 errors, 1 warning"), std::string::npos);
  EXPECT_NE(row_of(r, 5).find("1 of 31"), std::string::npos);
  EXPECT_NE(row_of(r, 7).find("sprite 0      sectnum     0 is not a sector"), std::string::npos)
      << row_of(r, 7);
  EXPECT_NE(row_of(r, 19).find("sprite 0 sectnum: error: 0 is not a sector (the map has no "
                               "sectors)"),
            std::string::npos);

  // The list has eleven rows, 7 to 17, and sprite n is problem n + 1. A page down from problem 1
  // gives 12, one past the window, so problems 2 to 12 are shown.
  r = play("MANY.MAP", "F4 PgDn");
  EXPECT_NE(row_of(r, 5).find("12 of 31"), std::string::npos);
  EXPECT_NE(row_of(r, 7).find("sprite 1 "), std::string::npos) << "the list moved by one row";
  EXPECT_NE(row_of(r, 17).find("sprite 11 "), std::string::npos);

  r = play("MANY.MAP", "F4 End");
  EXPECT_NE(row_of(r, 5).find("31 of 31"), std::string::npos);
  EXPECT_NE(row_of(r, 17).find("\xE2\x88\x9Awarning header        cursectnum"), std::string::npos)
      << row_of(r, 17);
  // 31 - 11 = 20, then two steps up make 18. The window stood at 21 to 31, so its top moves along
  // and sprite 17 ends on row 7.
  r = play("MANY.MAP", "F4 End PgUp Up Up");
  EXPECT_NE(row_of(r, 5).find("18 of 31"), std::string::npos);
  EXPECT_NE(row_of(r, 7).find("sprite 17 "), std::string::npos) << "the list moved up";

  r = play("MANY.MAP", "F4 End Up Enter");
  EXPECT_EQ(r.type, ObjectType::sprite);
  EXPECT_EQ(r.object, 29);
  EXPECT_EQ(r.field, 14);
}

TEST_F(CheckListTest, TheListIsOfTheWorkingCopyWithItsEdits) {
  make("sample", "SAMPLE.MAP");
  const std::string map_before = file_bytes(tmp.path() / "SAMPLE.MAP");
  // Wall 0's point2 set to 9000 in the value editor, then the check.
  const Played r = play("SAMPLE.MAP", "Alt+2 Right Right Right Enter Del \"9000\" Enter F4");
  EXPECT_NE(r.rows[6].find("wall   0      point2      9000 is not a wall of sector 0"),
            std::string::npos)
      << r.rows[6];
  EXPECT_EQ(file_bytes(tmp.path() / "SAMPLE.MAP"), map_before);
}

TEST_F(CheckListTest, NoProblemsFoundAndQuitFromTheBox) {
  make("nosprites", "CLEAN.MAP");
  Played r = play("CLEAN.MAP", "F4");
  EXPECT_EQ(r.rows[6], " \u2551 No problems found" + std::string(58, ' ') + "\u2551") << r.rows[6];
  r = play("CLEAN.MAP", "F4 Enter");
  EXPECT_EQ(r.rows[3], " Basic MAP information:");
  EXPECT_EQ(r.type, ObjectType::sector);
  // Nothing was edited, so q ends the program without a further key; waiting for one would end as
  // script_exhausted.
  r = play("CLEAN.MAP", "F4 q");
  EXPECT_EQ(r.end, ProgramEnd::quit);
}

}  // namespace
}  // namespace quarrix
