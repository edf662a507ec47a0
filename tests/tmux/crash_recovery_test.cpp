// The built program in a real terminal, ended without cleaning up: killed with SIGKILL,
// or its terminal gone (SIGHUP). The next start on the same map offers the edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tmux/tmux_session.h"

namespace quarrix {
namespace {

namespace fs = std::filesystem;

// Tests wait for this prompt before they send y or n, so the key can't arrive while another screen
// is up.
const char* const k_question = "Recover these edits? (Y/N)";

// wallptr and ceilingz (4 bytes at 26) of sector 0.
std::string with_edits(const std::string& original, int wallptr, std::int32_t ceilingz) {
  // The two fields don't overlap, so the rest of the map keeps its original bytes and a comparison
  // also shows that a save changed nothing else.
  std::string map = with_wallptr(original, wallptr);
  const auto v = static_cast<std::uint32_t>(ceilingz);
  // Lowest byte first, whatever the machine's own byte order: -1024 is 0xFFFFFC00 and goes in as
  // 00 FC FF FF at 26 to 29.
  for (int i = 0; i < 4; ++i)
    map[26 + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return map;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order. Sorted, the names can be compared with a literal
  // list, in which capitals come before small letters: "MAP.MAP" before "quarrix.jnl".
  std::sort(names.begin(), names.end());
  return names;
}

// Two edits on screen, then the end: SIGKILL, or the terminal's server gone.
void edit_then_end(TmuxSession& t, bool kill) {
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.wait_for("SECTOR Number 0 :")) << t.screen();
  // DC is tmux's name for the Delete key. It clears the present value, so 42 replaces it instead
  // of being added to it.
  t.keys("Down Enter DC 42 Enter");
  // The minus is typed after the digits: "1024-" is read as -1024.
  t.keys("Right Right Enter DC 1024- Enter");
  // Both new values must be on screen before the program is ended, or a key still on its way would
  // be lost and the journal would hold fewer edits than the tests count.
  ASSERT_TRUE(t.wait_for("ceilingz     = -1024")) << t.screen();
  ASSERT_TRUE(t.wait_for("wallptr      =  42")) << t.screen();
  // Taken while the session still runs: the loop below needs the pid after the server is gone.
  const pid_t pid = t.program_pid();
  ASSERT_GT(pid, 0);
  if (kill) {
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
  } else {
    t.stop_server();
  }
  // Signal 0 sends nothing and just tells whether the process still exists. The wait is at most
  // 100 times 20 ms, about 2 seconds, and keeps the next start from meeting a program that is
  // still ending.
  for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(::kill(pid, 0), 0) << "the program did not end";
}

TEST(CrashRecoveryEndToEnd, AKilledProgramsEditsAreOfferedYesGivesThemNoDeletesThem) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed";
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    TmuxSession first("sample");
    ASSERT_TRUE(first.made_map());
    const std::string original = file_bytes(first.map());
    edit_then_end(first, true);
    EXPECT_TRUE(fs::exists(first.dir() / "quarrix.jnl"));
    // Until a save, the edits are in the journal and the map file keeps its bytes.
    EXPECT_EQ(file_bytes(first.map()), original);
    first.stop_server();

    // A second session on the first one's folder, so it finds the map and the journal left there.
    TmuxSession again(first);
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(again.wait_for(k_question)) << again.screen();
    EXPECT_TRUE(again.wait_for("It left unsaved edits: 2 values, made")) << again.screen();
    again.keys(yes ? "y" : "n");
    ASSERT_TRUE(again.wait_for("SECTOR Number 0 :")) << again.screen();
    if (yes) {
      EXPECT_TRUE(again.wait_for("Recovered: 2 values")) << again.screen();
      EXPECT_TRUE(again.wait_for("wallptr      =  42")) << again.screen();
      EXPECT_TRUE(again.wait_for("ceilingz     = -1024")) << again.screen();
      // Recovered edits are still unsaved. Saving them here lets q end at once, without the "Save
      // Current File ?" question.
      again.keys("F3");
      ASSERT_TRUE(again.wait_for("Save MAP file as")) << again.screen();
      again.keys("Enter");
    } else {
      // Checked while the program still runs: the answer itself removes the journal, not the exit.
      EXPECT_FALSE(fs::exists(first.dir() / "quarrix.jnl")) << "N deletes the journal";
    }
    again.keys("q");
    EXPECT_TRUE(again.wait_for("EXIT=0")) << again.screen();
    EXPECT_EQ(file_bytes(first.map()), yes ? with_edits(original, 42, -1024) : original);
    EXPECT_EQ(names_in(first.dir()), std::vector<std::string>{"MAP.MAP"});
  }
}

// The terminal gone under the program (a crashed terminal emulator): the program ends
// the orderly way, but its journal stays for the next start.
TEST(CrashRecoveryEndToEnd, EditsSurviveTheTerminalGoingAway) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed";
  TmuxSession first("sample");
  ASSERT_TRUE(first.made_map());
  edit_then_end(first, false);
  EXPECT_EQ(names_in(first.dir()), (std::vector<std::string>{"MAP.MAP", "quarrix.jnl"}))
      << "the working copy is deleted, the journal kept";
  TmuxSession again(first);
  ASSERT_TRUE(again.start());
  ASSERT_TRUE(again.wait_for(k_question)) << again.screen();
  again.keys("y");
  EXPECT_TRUE(again.wait_for("wallptr      =  42")) << again.screen();
  // The recovered edits count as unsaved changes, so q asks before it ends.
  again.keys("q");
  ASSERT_TRUE(again.wait_for("Save Current File ?")) << again.screen();
  again.keys("n");
  EXPECT_TRUE(again.wait_for("EXIT=0")) << again.screen();
}

TEST(CrashRecoveryEndToEnd, AJournalForAMapChangedSinceIsRefusedAndKept) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed";
  TmuxSession first("sample");
  ASSERT_TRUE(first.made_map());
  edit_then_end(first, true);
  first.stop_server();
  const std::string journal = file_bytes(first.dir() / "quarrix.jnl");
  std::string changed = file_bytes(first.map());
  // One flipped bit leaves the file's length and the fields on screen as they were.
  changed.back() ^= 1;  // a byte of the trailer after the sprites
  // The temporary stream is closed at the end of this statement, so the whole file is written
  // before the next start reads it.
  std::ofstream(first.map(), std::ios::binary | std::ios::trunc) << changed;

  TmuxSession again(first);
  ASSERT_TRUE(again.start());
  ASSERT_TRUE(again.wait_for("but the map has changed since, so it was not applied."))
      << again.screen();
  EXPECT_TRUE(again.wait_for("It is kept as quarrix-kept-1.jnl.")) << again.screen();
  again.keys("Space");
  // 0 is the map's own value; 42 here would mean that the refused journal had been applied.
  ASSERT_TRUE(again.wait_for("wallptr      =  0")) << again.screen();
  again.keys("q");
  EXPECT_TRUE(again.wait_for("EXIT=0")) << again.screen();
  EXPECT_EQ(file_bytes(first.map()), changed);
  EXPECT_EQ(file_bytes(first.dir() / "quarrix-kept-1.jnl"), journal);
  EXPECT_EQ(names_in(first.dir()), (std::vector<std::string>{"MAP.MAP", "quarrix-kept-1.jnl"}));
}

// Two programs on two maps of one folder, both killed: two journals, each offered to
// its own map only.
TEST(CrashRecoveryEndToEnd, TwoProgramsOnTwoMapsOfOneFolderKeepTwoJournals) {
  if (!have_tmux())
    GTEST_SKIP() << "tmux is not installed";
  TmuxSession a("sample");
  ASSERT_TRUE(a.made_map());
  const fs::path dir = a.dir();
  // Copied before either program starts, so both maps begin with the same bytes and one "original"
  // serves for both.
  fs::copy_file(a.map(), dir / "B.MAP");
  const std::string original = file_bytes(a.map());
  TmuxSession b(a);
  ASSERT_TRUE(a.start());
  ASSERT_TRUE(b.start(80, 25, "B.MAP"));
  ASSERT_TRUE(a.wait_for("SECTOR Number 0 :")) << a.screen();
  ASSERT_TRUE(b.wait_for("SECTOR Number 0 :")) << b.screen();
  a.keys("Down Enter DC 111 Enter");
  b.keys("Down Enter DC 222 Enter");
  ASSERT_TRUE(a.wait_for("wallptr      =  111")) << a.screen();
  ASSERT_TRUE(b.wait_for("wallptr      =  222")) << b.screen();
  EXPECT_TRUE(fs::exists(dir / "quarrix.jnl"));
  EXPECT_TRUE(fs::exists(dir / "quarrix-1.jnl"));
  const pid_t pa = a.program_pid();
  ASSERT_EQ(::kill(pa, SIGKILL), 0);
  ASSERT_EQ(::kill(b.program_pid(), SIGKILL), 0);
  a.stop_server();
  b.stop_server();

  // B.MAP goes first, while the journal of MAP.MAP still lies beside its own. The values 222 and
  // 111 show which journal was applied.
  for (const auto& [name, value] : {std::pair{"B.MAP", 222}, std::pair{"MAP.MAP", 111}}) {
    SCOPED_TRACE(name);
    TmuxSession again(a);
    ASSERT_TRUE(again.start(80, 25, name));
    ASSERT_TRUE(again.wait_for("It left unsaved edits: 1 value, made")) << again.screen();
    again.keys("y");
    ASSERT_TRUE(again.wait_for("wallptr      =  " + std::to_string(value))) << again.screen();
    again.keys("F3");
    ASSERT_TRUE(again.wait_for("Save MAP file as")) << again.screen();
    again.keys("Enter q");
    EXPECT_TRUE(again.wait_for("EXIT=0")) << again.screen();
  }
  // Here ceilingz was not edited: -16384 is the value the sample already has, so wallptr is the
  // one difference from the original.
  EXPECT_EQ(file_bytes(dir / "MAP.MAP"), with_edits(original, 111, -16384));
  EXPECT_EQ(file_bytes(dir / "B.MAP"), with_edits(original, 222, -16384));
  // A killed program's working copy stays behind (the next start takes "quarrix.tmp"
  // again, so only the second one's is left); no journal does.
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"B.MAP", "MAP.MAP", "quarrix-1.tmp"}));
}

}  // namespace
}  // namespace quarrix
