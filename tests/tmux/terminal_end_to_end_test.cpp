#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

using namespace std::chrono_literals;

namespace fs = std::filesystem;

const char* const k_title = "\u2550\u2561     Q  U  A  R  R  I  X     \u255E\u2550";

class TerminalEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tmux())
      GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalEndToEnd, BrowsesTheSampleAndQuitsRestoringTheTerminal) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  const std::string map_before = file_bytes(t.map());
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for(k_title)) << t.screen();
  EXPECT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  EXPECT_TRUE(fs::exists(t.dir() / "quarrix.tmp"));

  t.keys("M-2");
  EXPECT_TRUE(t.wait_for("WALL Number 0 :")) << t.screen();
  t.keys("+");
  EXPECT_TRUE(t.wait_for("WALL Number 1 :")) << t.screen();
  t.keys("F2");
  EXPECT_TRUE(t.wait_for("ALT1 ALT2 ALT3")) << t.screen();
  // The legend in yellow: palette 14 reaches the terminal as bright yellow.
  const std::string coloured = t.coloured_screen();
  const auto legend = coloured.find("ALT1 ALT2 ALT3");
  ASSERT_NE(legend, std::string::npos);
  EXPECT_NE(coloured.rfind("\x1B[93m", legend), std::string::npos) << coloured;

  t.keys("q");
  ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen();
  const std::string after = t.screen();
  EXPECT_EQ(after.find("Q  U  A  R  R  I  X"), std::string::npos) << after;
  EXPECT_FALSE(fs::exists(t.dir() / "quarrix.tmp"));
  EXPECT_EQ(file_bytes(t.map()), map_before);
}

TEST_F(TerminalEndToEnd, AltKeysArriveBothWaysAndUnknownSequencesDoNothing) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  // Alt+3 with the meta bit.
  t.keys("-H b3");
  EXPECT_TRUE(t.wait_for("SPRITE Number 0 :")) << t.screen();
  // Shift+arrows and ctrl+function keys are no keys of the program; as Esc they would
  // leave the map.
  t.keys("S-Up");
  t.keys("C-F5");
  t.keys("M-Left");
  std::this_thread::sleep_for(300ms);
  EXPECT_NE(t.screen().find("SPRITE Number 0 :"), std::string::npos) << t.screen();
  t.keys("M-1");
  EXPECT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  t.keys("PgDn");  // previous object, wrapping to the last sector
  EXPECT_TRUE(t.wait_for("SECTOR Number 3 :")) << t.screen();
  t.keys("PgUp");
  EXPECT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  // A lone Esc leaves the map for the file-open box.
  t.keys("Escape");
  EXPECT_TRUE(t.wait_for("Open File")) << t.screen();
}

TEST_F(TerminalEndToEnd, AltOOpensAMapOfAnotherVersion) {
  TmuxSession t("version6");
  ASSERT_TRUE(t.made_map());
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("Wrong file or wrong MAP version")) << t.screen();
  // Esc O is also the start of a function key's sequence: alone, it is Alt+O.
  t.keys("M-O");
  EXPECT_TRUE(t.wait_for("Basic MAP information")) << t.screen();
  EXPECT_EQ(t.screen().find("Wrong file"), std::string::npos) << t.screen();
  t.keys("q");
  EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

TEST_F(TerminalEndToEnd, SmallTerminalShowsTheNoticeThenTheScreenWhenEnlarged) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  ASSERT_TRUE(t.start(60, 20));
  ASSERT_TRUE(t.wait_for("QUARRIX needs a terminal of at least 80 x 24")) << t.screen();
  // Narrower than the notice: it goes on at the next row, whole.
  EXPECT_EQ(t.screen().substr(0, t.screen().find('\n', t.screen().find('\n') + 1)),
            "QUARRIX needs a terminal of at least 80 x 24 - please\nenlarge it")
      << t.screen();
  EXPECT_EQ(t.screen().find("Q  U  A  R  R  I  X"), std::string::npos);
  t.resize(80, 25);
  EXPECT_TRUE(t.wait_for(k_title)) << t.screen();
  EXPECT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  EXPECT_EQ(t.screen().find("QUARRIX needs"), std::string::npos) << t.screen();
  t.keys("q");
  EXPECT_TRUE(t.wait_for("EXIT=0")) << t.screen();
  EXPECT_FALSE(fs::exists(t.dir() / "quarrix.tmp"));
}

// Ctrl+Z in a shell with job control: the terminal is the shell's again while the
// program is stopped, its working copy stays locked, and "fg" brings it back where it was.
TEST_F(TerminalEndToEnd, CtrlZSuspendsAndFgResumesWithTheScreenRepainted) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  ASSERT_TRUE(t.start_shell());
  ASSERT_TRUE(t.wait_for("shell$")) << t.screen();
  t.type_line(shell_quote(QUARRIX_PROGRAM) + " MAP.MAP");
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  t.keys("M-2");
  t.keys("+");
  ASSERT_TRUE(t.wait_for("WALL Number 1 :")) << t.screen();

  t.keys("C-z");
  ASSERT_TRUE(t.wait_for("Stopped")) << t.screen();
  EXPECT_EQ(t.screen().find("Q  U  A  R  R  I  X"), std::string::npos) << t.screen();
  const std::string copy = (t.dir() / "quarrix.tmp").string();
  int status = -1;
  run_command("flock -n " + shell_quote(copy) + " true", &status);
  EXPECT_EQ(status, 1) << "the working copy is not locked while the program is stopped";

  t.type_line("fg");
  EXPECT_TRUE(t.wait_for(k_title)) << t.screen();
  EXPECT_TRUE(t.wait_for("WALL Number 1 :")) << t.screen();
  EXPECT_TRUE(t.wait_for("Basic MAP information:")) << t.screen();
  t.keys("+");
  EXPECT_TRUE(t.wait_for("WALL Number 2 :")) << t.screen();
  t.keys("q");
  EXPECT_TRUE(t.wait_for("shell$")) << t.screen();
  EXPECT_FALSE(fs::exists(copy));
}

// Started inside a directory that has been deleted: the fatal end with its message, a
// key, then status 1 and the terminal as it was.
TEST_F(TerminalEndToEnd, StartedInADeletedDirectoryEndsWithStatusOneAndRestoresTheTerminal) {
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  t.report_terminal();
  ASSERT_TRUE(t.start(80, 25, "e1l1", "mkdir d && cd d && rmdir ../d"));
  ASSERT_TRUE(t.wait_for("Error - Program execution terminated")) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for("EXIT=1")) << t.screen();
  EXPECT_TRUE(t.wait_for("TERMINAL=SAME")) << t.screen();
  EXPECT_EQ(t.screen().find("Error - Program execution terminated"), std::string::npos)
      << t.screen();
}

class SignalToTheProgram : public TerminalEndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(SignalToTheProgram, RestoresTheTerminalDeletesTheWorkingCopyAndEndsByTheSignal) {
  const int sig = GetParam();
  TmuxSession t("sample");
  ASSERT_TRUE(t.made_map());
  const std::string map_before = file_bytes(t.map());
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  ASSERT_TRUE(fs::exists(t.dir() / "quarrix.tmp"));
  const pid_t pid = t.program_pid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, sig), 0);
  // The shell reports a program ended by signal N as status 128 + N.
  ASSERT_TRUE(t.wait_for("EXIT=" + std::to_string(128 + sig))) << t.screen();
  EXPECT_EQ(t.screen().find("Q  U  A  R  R  I  X"), std::string::npos) << t.screen();
  EXPECT_FALSE(fs::exists(t.dir() / "quarrix.tmp"));
  EXPECT_EQ(file_bytes(t.map()), map_before);
}

INSTANTIATE_TEST_SUITE_P(HupTermIntQuit,
                         SignalToTheProgram,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT));

}  // namespace
}  // namespace quarrix
