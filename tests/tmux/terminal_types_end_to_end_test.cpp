// The program in terminals of other types than the one tmux is: a terminal that cannot
// place the cursor, and terminal types that do not match the keys tmux sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

using namespace std::chrono_literals;

namespace fs = std::filesystem;

class TerminalTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tmux())
      GTEST_SKIP() << "tmux is not installed";
  }
};

// The lines of the screen that are not blank.
std::vector<std::string> shown_lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(' ') != std::string::npos)
      lines.push_back(line);
  return lines;
}

TEST_F(TerminalTypes, ATerminalWithoutCursorAddressingIsRefusedInOneLine) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  t.use_term("dumb");
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("EXIT=")) << t.screen();
  const auto lines = shown_lines(t.screen());
  ASSERT_EQ(lines.size(), 2u) << t.screen();
  EXPECT_EQ(lines[0],
            "quarrix: cannot use the terminal type \"dumb\": it has no cursor addressing");
  EXPECT_EQ(lines[1], "EXIT=1");
  EXPECT_FALSE(fs::exists(t.dir() / "quarrix.tmp"));
}

// TERM=linux inside tmux: tmux sends its own sequences for the function keys, which the
// Linux console's entry does not know.
TEST_F(TerminalTypes, FunctionKeysActWhenTheTerminalTypeDoesNotMatch) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  t.use_term("linux");
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  t.keys("F1");
  EXPECT_TRUE(t.wait_for("Function Keys:")) << t.screen();
  t.keys("Space");
  EXPECT_TRUE(t.wait_for("More keys")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_gone("More keys")) << t.screen();
  t.keys("F2");
  EXPECT_TRUE(t.wait_for("ALT1 ALT2 ALT3  F1 F2 F3 F5")) << t.screen();
  EXPECT_EQ(t.screen().find("Function Keys:"), std::string::npos) << t.screen();
  t.keys("F5");
  EXPECT_TRUE(t.wait_for("SEARCH:")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_gone("SEARCH:")) << t.screen();
  t.keys("q");
  EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

// TERM=xterm: tmux's Home and End are the editing keypad's, which xterm's entry does not
// name.
TEST_F(TerminalTypes, HomeAndEndActWhenTheTerminalTypeDoesNotMatch) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  t.use_term("xterm");
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  t.keys("F3");
  ASSERT_TRUE(t.wait_for("Save MAP file as :")) << t.screen();
  // Home, then Del removes the path's first character.
  t.keys("Home");
  t.keys("DC");
  // The cursor stands on what was the path's second character.
  EXPECT_TRUE(t.wait_for("Save MAP file as :  _" + t.dir().string().substr(2))) << t.screen();
  t.keys("End");
  t.keys("BSpace");
  EXPECT_TRUE(t.wait_for("/MAP.MA_")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_gone("Save MAP file as :")) << t.screen();
  t.keys("q");
  EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

}  // namespace
}  // namespace quarrix
