#include <gtest/gtest.h>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "support/map_builder.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

// Leaving a map with Esc comes back to the file dialog, and the next map opens at the
// same place as far as it has such objects.
class MapSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    MapBuilder(1, 8, 1).write(tmp.path() / "A.MAP");
    MapBuilder(1, 3, 0).write(tmp.path() / "B.MAP");
    MapBuilder(2, 0, 0).write(tmp.path() / "C.MAP");
  }

  ProgramEnd play(const std::string& keys) {
    con.queue_script(parse_key_script(keys));
    ProgramState ps(con, shell_screens());
    return run_program(ps, (tmp.path() / "A.MAP").string());
  }

  std::string heading() const { return con.row_text(9); }

  CurrentDirGuard cwd;
  TempDir tmp;
  MemoryBackend backend;
  TextConsole con{backend, true};
};

// In the dialog: Tab moves from the name field to the Files list (A, B, C sorted).
TEST_F(MapSwitch, WallFiveBecomesTheLastWallOfAMapWithThreeWalls) {
  EXPECT_EQ(play("Alt+2 \"+\" \"+\" \"+\" \"+\" \"+\" Esc Tab Down Enter"),
            ProgramEnd::script_exhausted);
  EXPECT_EQ(heading(), " WALL Number 2 :");
  EXPECT_NE(con.row_text(2).find("B.MAP"), std::string::npos);
}

TEST_F(MapSwitch, AMapWithoutWallsOpensOnSectorZero) {
  EXPECT_EQ(play("Alt+2 \"+\" \"+\" \"+\" \"+\" \"+\" Esc Tab Down Down Enter"),
            ProgramEnd::script_exhausted);
  EXPECT_EQ(heading(), " SECTOR Number 0 :");
  EXPECT_NE(con.row_text(2).find("C.MAP"), std::string::npos);
}

TEST_F(MapSwitch, CancellingTheDialogEndsTheProgramAndLeavesNoWorkingCopy) {
  EXPECT_EQ(play("Esc Esc"), ProgramEnd::quit);
  for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

}  // namespace
}  // namespace quarrix
