/*
 * Runs the file dialog on real directories and checks what it draws on an in-memory text screen. A
 * test builds its tree, changes into another directory if it needs one, then gives run_dialog a
 * mask and a string of key names. The screen is read back through con, while the returned result
 * tells whether the dialog is still open or which path was chosen. Each run_dialog call begins a
 * new dialog, so a key string counts from the opening state and not from the run before. The last
 * test checks the frame, fixed texts and colours.
 */
#include <sys/stat.h>

#include "file_dialog/dialog_fixture.h"
#include "file_dialog/dialog_scan.h"

namespace quarrix {
namespace {

using Names = std::vector<std::string>;

class DialogListsTest : public DialogTree {
 protected:
  // Must stay above con: members are built in the order they are declared, and con's constructor
  // is given backend.
  MemoryBackend backend;
  TextConsole con{backend, true};
  HostFileSystem fs;
};

TEST_F(DialogListsTest, FilesListHoldsTheMatchingNormalFilesSortedByCharacterCodes) {
  make_map_tree();
  file("B.map");
  link("E1L1.MAP", "link.map");
  link("nowhere.map", "dead.map");
  // Asserted, because without a pipe on disk its absence from the list would prove nothing.
  ASSERT_EQ(mkfifo(path("pipe.map").c_str(), 0600), 0);
  const DialogResult r = run_dialog(con, fs, "*.map", "");
  ASSERT_TRUE(r.still_open);
  // Upper case sorts before lower case; the hidden map, the directory named like a map,
  // the dangling link and the pipe are in no list.
  EXPECT_EQ(files_shown(con), (Names{"B.map", "E1L1.MAP", "e2l2.map", "link.map"}));
  // The field has 24 columns. A longer path gives up its start for a one-column mark and its last
  // 23 characters; the length of root_ is not fixed here, so both cases are allowed for.
  EXPECT_EQ(current_dir_text(con),
            root_.size() <= 24 ? root_ : "\xAE" + root_.substr(root_.size() - 23));
}

TEST_F(DialogListsTest, DirsListHasParentSubDirectoriesThenThePlaces) {
  make_map_tree();
  dir("ZIP/inner");
  link("ZIP", "zlink");
  const DialogResult r = run_dialog(con, fs, "*.map", "");
  ASSERT_TRUE(r.still_open);
  // Sorted by code, 'Z' (0x5A) comes before '_' (0x5F) and that before 'd' (0x64). The link to a
  // directory counts as one, and ZIP/inner, a level down, is not shown.
  EXPECT_EQ(dirs_shown(con), (Names{"..", "ZIP", "_OLD", "dir.map", "zlink", "[-/-]", "[-~-]"}));
}

TEST_F(DialogListsTest, DirectoryWithOnlyFilesListsParentAndPlacesAlone) {
  dir("maps");
  file("maps/A.MAP");
  ASSERT_EQ(chdir(path("maps").c_str()), 0);
  run_dialog(con, fs, "*.map", "");
  EXPECT_EQ(dirs_shown(con), (Names{"..", "[-/-]", "[-~-]"}));
  EXPECT_EQ(files_shown(con), (Names{"A.MAP"}));
}

TEST_F(DialogListsTest, TheRootHasNoParentEntry) {
  ASSERT_EQ(chdir("/"), 0);
  run_dialog(con, fs, "*.map", "");
  EXPECT_EQ(current_dir_text(con), "/");
  ASSERT_FALSE(dirs_shown(con).empty());
  // What else stands in / differs between machines, so just the first entry is checked. The
  // assertion above keeps front() off an empty list.
  EXPECT_NE(dirs_shown(con).front(), "..");
}

TEST_F(DialogListsTest, AMaskNamingOneFileListsJustIt) {
  make_map_tree();
  struct Row {
    const char* mask;
    Names shown;
  };
  // Matching ignores case but the name is shown as it is on disk. An empty mask matches nothing,
  // unlike "*.*".
  const Row rows[] = {
      {"E1L1.MAP", {"E1L1.MAP"}},
      {"e1l1.map", {"E1L1.MAP"}},
      {"*.txt", {"notes.txt"}},
      {"*.*", {"E1L1.MAP", "e2l2.map", "notes.txt"}},
      {"*.xyz", {}},
      {"", {}},
  };
  for (const Row& row : rows) {
    run_dialog(con, fs, row.mask, "");
    EXPECT_EQ(files_shown(con), row.shown) << "mask \"" << row.mask << "\"";
  }
}

TEST_F(DialogListsTest, LongNamesAreCutOnScreenButChosenWhole) {
  dir("a_directory_with_a_long_name");
  file("a_rather_long_map_name.map");
  file("Z.MAP");
  const DialogResult open = run_dialog(con, fs, "*.map", "Tab");
  ASSERT_TRUE(open.still_open);
  // A list column is 12 wide: 11 characters of the name and the mark.
  EXPECT_EQ(files_shown(con), (Names{"Z.MAP", "a_rather_lo\xAF"}));
  EXPECT_EQ(dirs_shown(con)[1], "a_directory\xAF");

  const DialogResult highlighted = run_dialog(con, fs, "*.map", "Tab Down");
  ASSERT_TRUE(highlighted.still_open);
  // The Open File field is 24 wide, so the 26-character name keeps 23 characters before the mark.
  EXPECT_EQ(cells(con, 4, 35, 24), "a_rather_long_map_name.\xAF");
  // Rows of the list count from 1 at screen row 9, so row 2 is screen row 10, which the next check
  // reads.
  EXPECT_EQ(highlight_row(con, 24, 13), 2);
  EXPECT_EQ(cells(con, 10, 24, 12), "a_rather_lo\xAF");

  const DialogResult chosen = run_dialog(con, fs, "*.map", "Tab Down Enter");
  EXPECT_EQ(chosen.chosen, path("a_rather_long_map_name.map"));
}

TEST_F(DialogListsTest, LongCurrentDirectoryShowsItsLastColumns) {
  const std::string deep = "deeper/and_deeper/still_deeper";
  dir(deep);
  ASSERT_EQ(chdir(path(deep).c_str()), 0);
  run_dialog(con, fs, "*.map", "");
  EXPECT_EQ(cells(con, 5, 35, 24),
            "\xAE"
            "and_deeper/still_deeper");
}

TEST_F(DialogListsTest, FilesListScrollsThroughManyNames) {
  for (int k = 0; k < 30; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "M%02d.MAP", k);
    file(name);
  }
  // Files: PgDn to row 13, PgDn scrolls 13 on, PgDn again stops at the last page.
  run_dialog(con, fs, "*.map", "Tab PgDn PgDn PgDn");
  // With 30 names and 13 rows the last page starts at 30 - 13 = 17.
  EXPECT_EQ(files_shown(con).front(), "M17.MAP");
  EXPECT_EQ(files_shown(con).back(), "M29.MAP");
  EXPECT_EQ(highlight_row(con, 24, 13), 13);
  EXPECT_EQ(open_file_text(con), "M29.MAP");

  // PgDn reaches M12 on row 13, the two Downs scroll the top to M02 with M14 highlighted, and Up
  // moves the highlight to M13 without scrolling.
  run_dialog(con, fs, "*.map", "Tab PgDn Down Down Up");
  EXPECT_EQ(files_shown(con).front(), "M02.MAP");
  EXPECT_EQ(highlight_row(con, 24, 13), 12);
  EXPECT_EQ(open_file_text(con), "M13.MAP");

  // The second PgDn shows M13 to M25; PgUp then goes to that page's first name, M13, and Down to
  // M14. In the next run a second PgUp goes on to M00.
  const DialogResult r = run_dialog(con, fs, "*.map", "Tab PgDn PgDn PgUp Down Enter");
  EXPECT_EQ(r.chosen, path("M14.MAP"));
  const DialogResult back = run_dialog(con, fs, "*.map", "Tab PgDn PgDn PgUp PgUp Enter");
  EXPECT_EQ(back.chosen, path("M00.MAP"));
}

}  // namespace
}  // namespace quarrix

namespace quarrix {
namespace {

TEST_F(DialogTree, TheBoxLabelsFieldsAndButtonsStandAtTheirPlacesAndColours) {
  file("E1L1.MAP");
  MemoryBackend backend;
  TextConsole con(backend, true);
  HostFileSystem fs;
  run_dialog(con, fs, "*.map", "");
  const std::string lead(18, ' ');
  struct Row {
    int row;
    const char* text;
  };
  // Row 5 is left out because it holds the current directory; its label is checked separately
  // below.
  const Row rows[] = {
      {3, "╔════════════════════════════════════════╗"},
      {4, "║ Open File   : *.map                    ║"},
      {6, "╟────────────────────────────────────────╢"},
      {7, "║       Files:           Dirs/Drives:    ║"},
      {8, "║ ┌────────────────┐  ┌────────────────┐ ║"},
      {9, "║ │  E1L1.MAP      │  │  ..            │ ║"},
      {16, "║ │                │  │                │ ║"},
      {17, "║ │                │  └────────────────┘ ║"},
      {18, "║ │                │                     ║"},
      {19, "║ │                │    ────┤ OK ├────   ║"},
      {21, "║ │                │    ──┤ CANCEL ├──   ║"},
      {22, "║ └────────────────┘                     ║"},
      {23, "╚════════════════════════════════════════╝"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(con.row_text(r.row), lead + r.text) << "row " << r.row;
  EXPECT_EQ(cells(con, 5, 19, 16), "\xBA Current Dir : ");

  struct Attr {
    int row, col;
    int fg, bg;
  };
  const Attr attrs[] = {
      {3, 19, 11, 3}, {23, 60, 11, 3}, {4, 21, 14, 3},  {5, 33, 14, 3},  {7, 27, 14, 3},
      {7, 44, 14, 3}, {19, 48, 14, 3}, {21, 53, 14, 3}, {4, 35, 10, 4},  {4, 40, 15, 3},
      {5, 35, 15, 3}, {9, 24, 15, 3},  {9, 44, 15, 3},  {21, 35, 15, 3}, {16, 55, 15, 3},
  };
  // A cell's colours are one number, the background in the upper four bits: 11 on 3 is 11 + 48 =
  // 59.
  for (const Attr& a : attrs)
    EXPECT_EQ(con.cell_attr(a.row, a.col), a.fg + 16 * a.bg) << a.row << "," << a.col;
}

}  // namespace
}  // namespace quarrix
