#include <gtest/gtest.h>

#include <filesystem>

#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

TEST(FileDialogEndToEnd, PicksTheSecondMapShowsItsHeaderAndCancelEnds) {
  if (!have_tmux())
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

// A name of the locale's own characters is listed, opened and shown as it reads; the
// save box edits it a character at a time, and the map is saved under the name typed,
// whatever its bytes: a character the screen has no glyph for ("\u0142") shows as "?".
TEST(FileDialogEndToEnd, AUtf8NameIsShownEditedByWholeCharactersAndSaved) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed";
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  const std::string name = "N\u00E4me \u00E9.MAP";
  const std::string saved_name = "N\u00E4me \u00FC\u0142.MAP";
  const std::string saved_shown = "N\u00E4me \u00FC?.MAP";
  std::filesystem::rename(t.map(), t.dir() / name);
  const std::string before = file_bytes(t.dir() / name);

  t.use_locale("C.UTF-8");
  ASSERT_TRUE(t.start(80, 25, ""));
  ASSERT_TRUE(t.wait_for("  " + name)) << t.screen();
  t.keys("Tab");
  ASSERT_TRUE(t.wait_for("Open File   : " + name)) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for(" Current File = " + t.dir().string() + "/" + name)) << t.screen();
  // wallptr of sector 0 becomes 5.
  for (const char* key : {"Down", "Enter", "DC", "5", "Enter"})
    t.keys(key);
  ASSERT_TRUE(t.wait_for("wallptr      =  5")) << t.screen();

  t.keys("F3");
  ASSERT_TRUE(t.wait_for("Save MAP file as :")) << t.screen();
  // Five characters, six bytes: ".MAP" and the "é".
  for (int i = 0; i < 5; ++i)
    t.keys("BSpace");
  ASSERT_TRUE(t.wait_for("/N\u00E4me _")) << t.screen();
  t.type_text("\u00FC\u0142.MAP");
  ASSERT_TRUE(t.wait_for("/" + saved_shown + "_")) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for(" Current File = " + t.dir().string() + "/" + saved_shown)) << t.screen();
  t.keys("q");
  ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen();

  EXPECT_EQ(file_bytes(t.dir() / name), before);
  std::string expected = before;
  expected[22] = 5;
  expected[23] = 0;
  EXPECT_EQ(file_bytes(t.dir() / saved_name), expected);
}

}  // namespace
}  // namespace quarrix
