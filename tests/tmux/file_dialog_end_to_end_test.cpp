#include <gtest/gtest.h>

#include <filesystem>

#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

using testing::run_command;
using testing::shell_quote;
using testing::TmuxSession;

TEST(FileDialogEndToEnd, PicksTheSecondMapShowsItsHeaderAndCancelEnds) {
  if (!testing::have_tmux())
    GTEST_SKIP() << "tmux is not installed";
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  int status = -1;
  run_command(
      shell_quote(QUARRIX_MAKE_MAPS) + " walls 5 " + shell_quote((t.dir() / "ZWALLS.MAP").string()),
      &status);
  ASSERT_EQ(status, 0);

  ASSERT_TRUE(t.start(80, 25, ""));
  ASSERT_TRUE(t.wait_for("Dirs/Drives:")) << t.screen();
  EXPECT_TRUE(t.wait_for("MAP.MAP")) << t.screen();
  EXPECT_TRUE(t.wait_for("ZWALLS.MAP")) << t.screen();
  t.keys("Tab");
  t.keys("Down");
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for("ZWALLS.MAP")) << t.screen();
  EXPECT_TRUE(t.wait_for("numwalls     =  5")) << t.screen();
  EXPECT_TRUE(std::filesystem::exists(t.dir() / "quarrix.tmp"));

  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("Dirs/Drives:")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen();
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "quarrix.tmp"));
  EXPECT_TRUE(std::filesystem::exists(t.dir() / "ZWALLS.MAP"));
  EXPECT_TRUE(std::filesystem::exists(t.map()));
}

}  // namespace
}  // namespace quarrix
