/*
 * Drives the file dialog over a small map tree while directories are missing, locked or made to
 * fail, and checks which failures it absorbs and which ones close it. Scripted keys go through
 * run_dialog, which reports either how the dialog ended or that the keys ran out with it still
 * open; in that case the screen left on con is what gets checked. Injected faults match the exact
 * path string handed to the file system. The working directory belongs to the process and outlives
 * a run, so several tests return to root_ before the next script, whose Down keys count on that
 * directory's entries.
 */
#include <cerrno>

#include "file_dialog/dialog_fixture.h"

namespace quarrix {
namespace {

using Names = std::vector<std::string>;

class DialogFailuresTest : public DialogTree {
 protected:
  // The base must run first: it sets root_, which file() builds its paths from. ZIP must also
  // exist before Z.MAP can be written into it.
  void SetUp() override {
    DialogTree::SetUp();
    make_map_tree();
    file("ZIP/Z.MAP");
  }
  MemoryBackend backend;
  TextConsole con{backend, true};
  FaultyFileSystem fs;
};

TEST_F(DialogFailuresTest, AMaskWhoseDirectoryIsMissingAtEntryBecomesAllFiles) {
  // The last mask uses an existing file as its directory, which must count as missing too.
  const char* masks[] = {"nosuch/*.map", "/no/such/dir/*.map", "E1L1.MAP/*.map"};
  for (const char* mask : masks) {
    const DialogResult r = run_dialog(con, fs, mask, "");
    EXPECT_EQ(files_shown(con), (Names{"E1L1.MAP", "e2l2.map", "notes.txt"})) << mask;
    EXPECT_EQ(open_file_text(con), "*.*") << mask;
    const DialogResult closed = run_dialog(con, fs, mask, "Esc");
    EXPECT_EQ(closed.mask, "*.*") << mask;
  }
  // ZIP exists, so its mask is kept although it matches no file.
  const DialogResult kept = run_dialog(con, fs, "ZIP/*.xyz", "Esc");
  EXPECT_EQ(kept.mask, "ZIP/*.xyz");
}

TEST_F(DialogFailuresTest, ATypedMaskWhoseDirectoryIsMissingKeepsTheFocus) {
  struct Row {
    const char* mask;
    bool stays;
  };
  const Row rows[] = {{"nosuch/*.map", true}, {"notes.txt/*", true}, {"ZIP/*.xyz", false}};
  for (const Row& row : rows) {
    const DialogResult r =
        run_dialog(con, fs, "*.map", std::string("Backspace \"") + row.mask + "\" Enter Enter");
    ASSERT_TRUE(r.still_open) << row.mask;
    EXPECT_TRUE(files_shown(con).empty()) << row.mask;
    EXPECT_EQ(focused_at(con, 4, 35), row.stays) << row.mask;
    EXPECT_EQ(highlight_row(con, 44, 8), row.stays ? 0 : 1) << row.mask;
  }
}

TEST_F(DialogFailuresTest, ADirectoryThatMayNotBeEnteredLeavesTheDialogWhereItWas) {
  dir("locked");
  file("locked/L.MAP");
  // Locked only after L.MAP is written; TearDown restores the mode.
  lock("locked");
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind root; the injected cases cover it";
  // "..", ZIP, _OLD, dir.map, locked
  const DialogResult r = run_dialog(con, fs, "*.map", "Tab Tab Down Down Down Down Enter");
  ASSERT_TRUE(r.still_open);
  EXPECT_EQ(working_dir(), root_);
  EXPECT_EQ(files_shown(con), (Names{"E1L1.MAP", "e2l2.map"}));
  EXPECT_EQ(dirs_shown(con)[4], "locked");
  const DialogResult typed = run_dialog(con, fs, "*.map", "Backspace \"locked/*\" Enter Enter");
  EXPECT_TRUE(typed.still_open);
  EXPECT_TRUE(focused_at(con, 4, 35));
}

TEST_F(DialogFailuresTest, RefusedDirectoriesAreToleratedAsIfMissing) {
  struct Row {
    const char* what;
    bool refuse_change;
    int host_errno;
  };
  const Row rows[] = {
      {"may not be entered", true, EACCES},
      {"may not be entered", true, EPERM},
      {"may be entered but not listed", false, EACCES},
      {"missing by now", true, ENOENT},
      {"not ready", true, EIO},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(chdir(root_.c_str()), 0);
    // A fresh object for each row, because a fault without a count fails on every call and would
    // carry over.
    FaultyFileSystem faulty;
    (row.refuse_change ? faulty.change_faults : faulty.list_faults)[path("ZIP")] = {row.host_errno};
    const DialogResult r = run_dialog(con, faulty, "*.map", "Tab Tab Down Enter");
    ASSERT_TRUE(r.still_open) << row.what;
    EXPECT_NE(r.end, FileDialogEnd::failed) << row.what;
    // This must hold even where only the listing is refused and change_dir itself would succeed.
    EXPECT_EQ(working_dir(), root_) << row.what;
    EXPECT_EQ(files_shown(con), (Names{"E1L1.MAP", "e2l2.map"})) << row.what;
    EXPECT_EQ(dirs_shown(con)[1], "ZIP") << row.what;
    // Only the last character is compared, as the field shows 24 cells and root_ may be longer.
    EXPECT_EQ(current_dir_text(con).back(), root_.back()) << row.what;
    EXPECT_EQ(highlight_row(con, 44, 8), 1) << row.what;
  }
}

TEST_F(DialogFailuresTest, OtherFailuresCloseTheDialogWithTheirCode) {
  // Each row gets its own letter, 'b' in row 1 to 'z' in row 25, so a cell the box leaves behind
  // or restores to the wrong row shows up in the comparison.
  for (int r = 1; r <= 25; ++r)
    con.write_at(r, 1, std::string(80, static_cast<char>('a' + r)), r % 16, (r + 3) % 8);
  con.set_colours(2, 1);
  con.move(20, 70);
  const ScreenGrid before = con.grid();
  struct Row {
    const char* keys;
    bool listing;
    std::string fault_path;
    int host_errno;
    int code;
    const char* chosen;
  };
  // EROFS is expected as 70, while ELOOP and ENAMETOOLONG come back as 1000 plus the errno. The
  // row without keys fails on the first listing, before any name is chosen. The typed mask is
  // looked up as "ZIP/", and its fault needs that trailing slash to match.
  const Row rows[] = {
      // The name highlighted in the Files list is still in the field when ZIP fails.
      {"Tab Tab Down Enter", true, path("ZIP"), ELOOP, 1000 + ELOOP, "E1L1.MAP"},
      {"Tab Tab Down Enter", false, path("ZIP"), EROFS, 70, "E1L1.MAP"},
      {"Tab Tab Down Enter", false, path("ZIP"), ENAMETOOLONG, 1000 + ENAMETOOLONG, "E1L1.MAP"},
      {"", true, root_, ELOOP, 1000 + ELOOP, ""},
      {"Backspace \"ZIP/*\" Enter", true, path("ZIP/"), EROFS, 70, "ZIP/*"},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(chdir(root_.c_str()), 0);
    FaultyFileSystem faulty;
    (row.listing ? faulty.list_faults : faulty.change_faults)[row.fault_path] = {row.host_errno};
    const DialogResult r = run_dialog(con, faulty, "*.map", row.keys);
    ASSERT_FALSE(r.still_open) << row.keys << " errno " << row.host_errno;
    EXPECT_EQ(r.end, FileDialogEnd::failed) << row.keys << " errno " << row.host_errno;
    EXPECT_EQ(r.code, row.code) << row.keys << " errno " << row.host_errno;
    EXPECT_EQ(r.chosen, row.chosen) << row.keys << " errno " << row.host_errno;
    // The snapshot is taken once for all rows, so each failed run must restore the screen, colours
    // and cursor for the next.
    EXPECT_TRUE(con.grid() == before) << row.keys << " errno " << row.host_errno;
    EXPECT_EQ(con.foreground(), 2);
    EXPECT_EQ(con.background(), 1);
    EXPECT_EQ(con.cursor_row(), 20);
    EXPECT_EQ(con.cursor_col(), 70);
  }
}

TEST_F(DialogFailuresTest, APlaceThatIsNotReadyShowsSoAndIsRetriedByEnter) {
  // "..", ZIP, _OLD, dir.map, [-/-]
  const std::string to_root = "Tab Tab Down Down Down Down Enter";
  // One failure only. The same EIO on ZIP leaves the old lists standing, but on a place entry it
  // empties them down to the two places.
  fs.change_faults["/"] = {EIO, 1};
  DialogResult r = run_dialog(con, fs, "*.map", to_root);
  ASSERT_TRUE(r.still_open);
  EXPECT_EQ(cells(con, 5, 35, 24), "/: - NOT READY          ");
  EXPECT_TRUE(files_shown(con).empty());
  EXPECT_EQ(dirs_shown(con), (Names{"[-/-]", "[-~-]"}));
  EXPECT_EQ(highlight_row(con, 44, 8), 1);
  EXPECT_EQ(open_file_text(con), "*.map");

  // Nothing to highlight and no name: Tab reaches CANCEL directly.
  fs.change_faults["/"] = {EIO, 1};
  ASSERT_EQ(chdir(root_.c_str()), 0);
  run_dialog(con, fs, "*.map", to_root + " Tab");
  EXPECT_TRUE(focused_at(con, 21, 46));
  EXPECT_FALSE(focused_at(con, 19, 48));

  // The medium is back at the second Enter: the root is listed.
  fs.list_faults["/"] = {ENOMEDIUM, 1};
  ASSERT_EQ(chdir(root_.c_str()), 0);
  r = run_dialog(con, fs, "*.map", to_root + " Enter");
  ASSERT_TRUE(r.still_open);
  EXPECT_EQ(current_dir_text(con), "/");
  EXPECT_EQ(working_dir(), "/");
  EXPECT_GT(dirs_shown(con).size(), 2u);

  dir("home");
  setenv("HOME", path("home").c_str(), 1);
  fs.change_faults[path("home")] = {ENOMEDIUM, 1};
  ASSERT_EQ(chdir(root_.c_str()), 0);
  // "..", ZIP, _OLD, dir.map, home, [-/-], [-~-]
  run_dialog(con, fs, "*.map", "Tab Tab Down Down Down Down Down Down Enter");
  EXPECT_EQ(cells(con, 5, 35, 24), "~: - NOT READY          ");
  // The run before used up the single fault, so this time home is entered. It holds no files, so
  // the Tabs after x.map go to Dirs and then OK, which returns the typed name though no such file
  // exists.
  const DialogResult typed = run_dialog(
      con, fs, "*.map",
      "Tab Tab Down Down Down Down Down Down Enter Tab Tab Backspace \"x.map\" Tab Tab Enter");
  EXPECT_EQ(typed.chosen, path("home/x.map"));
}

TEST_F(DialogFailuresTest, AWorkingDirectoryRemovedUnderTheProgramStartsAtTheRoot) {
  dir("gone");
  ASSERT_EQ(chdir(path("gone").c_str()), 0);
  // Removed while it is still the working directory, so the dialog has no current path to start
  // from.
  std::filesystem::remove(path("gone"));
  const DialogResult r = run_dialog(con, fs, "*.map", "");
  ASSERT_TRUE(r.still_open);
  EXPECT_NE(r.end, FileDialogEnd::failed);
  EXPECT_EQ(current_dir_text(con), "/");
}

}  // namespace
}  // namespace quarrix
