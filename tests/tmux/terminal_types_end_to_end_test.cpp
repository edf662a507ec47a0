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
using testing::TmuxSession;

namespace fs = std::filesystem;

class TerminalTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::have_tmux())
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

}  // namespace
}  // namespace quarrix
