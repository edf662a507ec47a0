#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

namespace fs = std::filesystem;

// Two programs at once on two maps of one directory, each in its own terminal: each has
// a working copy of its own, and each save holds only its own edits.
TEST(TwoProgramsEndToEnd, EditingMapsOfOneDirectoryAtOnceKeepsTheirEditsApart) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed";
  TmuxSession first("sample");
  TmuxSession second("sample");  // its own map is not used: it opens one of first's
  ASSERT_TRUE(first.made_map());
  const fs::path dir = first.dir();
  fs::copy_file(first.map(), dir / "B.MAP");
  const std::string original = file_bytes(first.map());

  ASSERT_TRUE(first.start());
  ASSERT_TRUE(first.wait_for("SECTOR Number 0 :")) << first.screen();
  ASSERT_TRUE(second.start(80, 25, shell_quote((dir / "B.MAP").string())));
  ASSERT_TRUE(second.wait_for("SECTOR Number 0 :")) << second.screen();
  EXPECT_TRUE(fs::exists(dir / "quarrix.tmp"));
  EXPECT_TRUE(fs::exists(dir / "quarrix-1.tmp")) << "the second program takes the next name";

  first.keys("Down Enter DC 111 Enter");
  second.keys("Down Enter DC 222 Enter");
  EXPECT_TRUE(first.wait_for("wallptr      =  111")) << first.screen();
  EXPECT_TRUE(second.wait_for("wallptr      =  222")) << second.screen();

  // The first saves while the second still works, then the second saves.
  first.keys("F3");
  ASSERT_TRUE(first.wait_for("Save MAP file as")) << first.screen();
  first.keys("Enter");
  second.keys("F3");
  ASSERT_TRUE(second.wait_for("Save MAP file as")) << second.screen();
  second.keys("Enter");
  first.keys("q");
  second.keys("q");
  EXPECT_TRUE(first.wait_for("EXIT=0")) << first.screen();
  EXPECT_TRUE(second.wait_for("EXIT=0")) << second.screen();

  EXPECT_EQ(file_bytes(first.map()), with_wallptr(original, 111));
  EXPECT_EQ(file_bytes(dir / "B.MAP"), with_wallptr(original, 222));
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "MAP.MAP" || name == "B.MAP") << name;
  }
}

}  // namespace
}  // namespace quarrix
