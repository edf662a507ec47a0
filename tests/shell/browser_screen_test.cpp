#include <gtest/gtest.h>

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

// One map with known values, played through the program with a key script.
class BrowserScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    MapBuilder m(3, 4, 2);
    m.header(2, -1500).header(5, 512).header(6, 2);
    m.set(ObjectType::sector, 0, 1, 12)
        .set(ObjectType::sector, 0, 3, -512)
        .set(ObjectType::sector, 0, 9, -1)
        .set(ObjectType::sector, 0, 23, 77);
    m.set(ObjectType::sector, 2, 1, 3);
    m.set(ObjectType::wall, 0, 1, -65536)
        .set(ObjectType::wall, 0, 17, -2)
        .set(ObjectType::wall, 3, 1, 2147483647);
    m.set(ObjectType::sprite, 1, 5, 65535).set(ObjectType::sprite, 1, 23, -32768);
    m.write(tmp.path() / "KNOWN.MAP");
  }

  // Runs the program on the map with `keys`; the script then runs out.
  void play(const std::string& keys) {
    con.queue_script(parse_key_script(keys));
    ProgramState ps(con, shell_screens());
    EXPECT_EQ(run_program(ps, (tmp.path() / "KNOWN.MAP").string()), ProgramEnd::script_exhausted);
  }

  CurrentDirGuard cwd;
  TempDir tmp;
  MemoryBackend backend;
  TextConsole con{backend, true};
};

// The widest values have twelve characters: one in the third column runs on into the
// next row, one in the first or second column reaches the next name, which stays whole.
TEST_F(BrowserScreen, WidestValuesLeaveTheNextNamesWhole) {
  MapBuilder m(1, 1, 1);
  m.set(ObjectType::sector, 0, 3, -2147483647 - 1).set(ObjectType::sector, 0, 4, -2147483647);
  m.set(ObjectType::wall, 0, 1, -2147483647 - 1).set(ObjectType::wall, 0, 2, -1999999999);
  m.write(tmp.path() / "KNOWN.MAP");
  play("");
  EXPECT_EQ(con.row_text(10),
            "   wallptr      =  0         wallnum      =  0         ceilingz     = -214748364");
  EXPECT_EQ(con.row_text(11),
            "8  floorz       = -2147483647ceilstat     =  0         floorstat    =  0");
  play("Alt+2");
  EXPECT_EQ(con.row_text(10),
            "   x-coord      = -2147483648y-coord      = -1999999999point2       =  0");
}

TEST_F(BrowserScreen, SectorZeroFollowsTheLayout) {
  play("");
  // Title bar: 80 cells in light green on blue, the title from column 13.
  for (int c = 1; c <= 80; ++c)
    ASSERT_EQ(con.cell_attr(1, c), attr(10, 1)) << "column " << c;
  EXPECT_EQ(con.cell_char(1, 12), ' ');
  EXPECT_EQ(con.cell_char(1, 13), 0xCD);
  EXPECT_EQ(con.cell_char(1, 25), 0xB5);
  EXPECT_EQ(cells(con, 1, 26, 29), "     Q  U  A  R  R  I  X     ");
  EXPECT_EQ(con.cell_char(1, 55), 0xC6);
  EXPECT_EQ(con.cell_char(1, 66), 0xCD);
  EXPECT_EQ(con.cell_char(1, 67), ' ');

  EXPECT_EQ(cells(con, 2, 1, 16), " Current File = ");
  EXPECT_EQ(con.cell_attr(2, 1), attr(11, 0));
  EXPECT_EQ(con.row_text(2).substr(16), (tmp.path() / "KNOWN.MAP").string());
  EXPECT_EQ(con.cell_attr(2, 17), attr(7, 0));

  EXPECT_EQ(con.row_text(4), " Basic MAP information:");
  EXPECT_EQ(con.cell_attr(4, 2), attr(11, 0));
  // Names at columns 4, 30 and 56, " = " at 16, 42 and 68, values right after.
  EXPECT_EQ(con.row_text(5),
            "   mapversion   =  7         startx       = -1500      starty       =  0");
  EXPECT_EQ(con.row_text(6),
            "   startz       =  0         angle        =  512       cursectnum   =  2");
  EXPECT_EQ(con.row_text(7),
            "   numsectors   =  3         numwalls     =  4         numsprites   =  2");

  EXPECT_EQ(cells(con, 9, 1, 25), " SECTOR Number 0 :       ");
  EXPECT_EQ(con.cell_attr(9, 2), attr(11, 0));
  // wallptr 12: name at 4..10, " = " at 16..18, blank, 1, 2, blank at 19..22.
  EXPECT_EQ(cells(con, 10, 4, 7), "wallptr");
  EXPECT_EQ(cells(con, 10, 16, 7), " =  12 ");
  EXPECT_EQ(con.cell_attr(10, 20), attr(7, 0));
  EXPECT_EQ(cells(con, 10, 56, 8), "ceilingz");
  EXPECT_EQ(cells(con, 10, 68, 8), " = -512 ");
  EXPECT_EQ(cells(con, 12, 56, 9), "ceilshade");
  EXPECT_EQ(cells(con, 12, 68, 6), " = -1 ");
  // Field 23 (extra) is on row 17 in the second column.
  EXPECT_EQ(cells(con, 17, 30, 5), "extra");
  EXPECT_EQ(cells(con, 17, 42, 7), " =  77 ");
  EXPECT_EQ(con.row_text(18), "");
}

TEST_F(BrowserScreen, WallsUseSixRowsAndSpritesShowUnsignedAndSignedExtremes) {
  play("Alt+2 \"-\"");
  EXPECT_EQ(cells(con, 9, 1, 23), " WALL Number 3 :       ");
  EXPECT_EQ(cells(con, 10, 4, 7), "x-coord");
  EXPECT_EQ(cells(con, 10, 16, 14), " =  2147483647");
  EXPECT_EQ(cells(con, 15, 4, 5), "hitag");
  EXPECT_EQ(cells(con, 15, 30, 5), "extra");
  EXPECT_EQ(con.row_text(15).size(), 46u) << "fields 16 and 17 only";
  for (int row = 16; row <= 18; ++row)
    EXPECT_EQ(con.row_text(row), "") << "row " << row;
}

TEST_F(BrowserScreen, HighlightBlanksTenColumnsAndUsesLightGreenOnRed) {
  play("Alt+3 \"+\" Right Right Right Right Right");  // the first arrow only shows the selection
  EXPECT_EQ(cells(con, 9, 1, 17), " SPRITE Number 1 ");
  // Field 5 (picnum 65535) is selected: row 11, second column.
  EXPECT_EQ(cells(con, 11, 30, 6), "picnum");
  EXPECT_EQ(cells(con, 11, 45, 7), " 65535 ");
  for (int c = 45; c <= 51; ++c)
    EXPECT_EQ(con.cell_attr(11, c), attr(10, 4)) << "column " << c;
  EXPECT_EQ(con.cell_attr(11, 52), attr(7, 0));
  EXPECT_EQ(cells(con, 17, 42, 10), " = -32768 ");
}

TEST_F(BrowserScreen, LegendIsCentredOnRowTwentyFourAndGoneAfterTheNextKey) {
  play("F2");
  const std::string legend =
      "+ -  pgup pgdn  J G  \x1B \x1A \x18 \x19"
      "  ENTER  E  ESC  Q  ALT1 ALT2 ALT3  F1 F2 F3 F5";
  const int col = (80 - static_cast<int>(legend.size())) / 2;
  EXPECT_EQ(cells(con, 24, col, static_cast<int>(legend.size())), legend);
  EXPECT_EQ(con.cell_attr(24, col), attr(14, 0));
}

TEST_F(BrowserScreen, NextKeyBlanksTheLegend) {
  play("F2 Right");
  EXPECT_EQ(con.row_text(24), "");
}

// A path longer than the row after " Current File = " keeps its start and its file name,
// with "..." between, and never runs on into the next row.
TEST_F(BrowserScreen, ALongPathIsShortenedInItsMiddle) {
  const std::string folders =
      std::string(40, 'a') + "/" + std::string(40, 'b') + "/" + std::string(40, 'c');
  std::filesystem::create_directories(tmp.path() / folders);
  std::filesystem::copy_file(tmp.path() / "KNOWN.MAP", tmp.path() / folders / "DEEP.MAP");
  con.queue_script(parse_key_script(""));
  ProgramState ps(con, shell_screens());
  EXPECT_EQ(run_program(ps, (tmp.path() / folders / "DEEP.MAP").string()),
            ProgramEnd::script_exhausted);
  const std::string row = con.row_text(2);
  EXPECT_EQ(row.size(), 80u) << row;
  EXPECT_EQ(row.substr(0, 21), " Current File = /tmp/") << row;
  EXPECT_NE(row.find("..."), std::string::npos) << row;
  EXPECT_EQ(row.substr(row.size() - 13), "cccc/DEEP.MAP") << row;
  EXPECT_EQ(con.row_text(3), "");
}

}  // namespace
}  // namespace quarrix
