#include "file_dialog/dialog_fixture.h"
#include "support/locale_guard.h"

namespace quarrix {
namespace {

using Names = std::vector<std::string>;

class DialogKeysTest : public DialogTree {
 protected:
  void SetUp() override {
    DialogTree::SetUp();
    make_map_tree();
    file("ZIP/Z.MAP");
  }
  MemoryBackend backend;
  TextConsole con{backend, true};
  HostFileSystem fs;
};

TEST_F(DialogKeysTest, EnterOnAMapReturnsItsAbsolutePath) {
  const DialogResult r = run_dialog(con, fs, "*.map", "Tab Down Enter");
  EXPECT_FALSE(r.still_open);
  EXPECT_EQ(r.chosen, path("e2l2.map"));
  EXPECT_EQ(r.end, FileDialogEnd::chosen);
  EXPECT_EQ(r.mask, "*.map");
}

TEST_F(DialogKeysTest, EditingTheOpenFileFieldSetsTheMask) {
  struct Row {
    const char* mask;
    const char* keys;
    const char* result;
  };
  const Row rows[] = {
      {"*.map", "Backspace \"abc\" Enter Esc", "abc"},
      // An extended key only starts editing, the cursor after the last character.
      {"*.map", "Right \"x\" Enter Esc", "*.mapx"},
      {"*.map", "Left Left Left \"E\" Enter Esc", "*.mEap"},
      {"abc", "Left Left Left Del Enter Esc", "ac"},
      {"abc", "Left Left Left Ins Enter Esc", "a_bc"},
      {"abc", "Left Backspace Backspace \"Z\" Enter Esc", "aZ"},
      // Printable keys without editing change nothing; Tab after them leaves the field.
      {"ab", "\"xyz\" Tab Esc", "ab"},
      // Ins on the last character and Backspace at the first position end editing: the
      // "x" after them is not typed and Tab just moves on.
      {"abc", "Left Left Ins \"x\" Tab Esc", "abc"},
      {"ab", "Left Left Left Backspace \"x\" Tab Esc", "ab"},
      // Del on the last character and past the end deletes nothing, and the editing goes
      // on: the "x" after it is typed.
      {"abc", "Left Left Del \"x\" Tab Esc", "abxc"},
      {"ab", "Left Del Del \"x\" Tab Esc", "abx"},
      // Blanks, "~" and the characters above "z" are characters of a name.
      {"ab", "Left \"c\" Space \"x\" Tab Esc", "abc x"},
      {"", "\"my maps~1/{old}|x\" Tab Esc", "my maps~1/{old}|x"},
      // Right goes past the end; a character typed there is appended.
      {"ab", "Right Right Right \"x\" Enter Esc", "abx"},
      {"ab",
       "Left Right Right Right Right Right Right Right Right Right Right Right Right Right "
       "Right Right Right Right Right Right Right Right Right Right Right Right Right \"x\" "
       "Tab Esc",
       "abx"},
      // Esc while editing cancels and keeps the old mask.
      {"ab", "Left \"{x\" Tab Esc", "ab{x"},
      {"ab", "Left \"cd\" Esc", "ab"},
      {" *.map ", "Left Enter Esc", "*.map"},
      {"", "\"new\" Tab Esc", "new"},
  };
  for (const Row& row : rows) {
    const DialogResult r = run_dialog(con, fs, row.mask, row.keys);
    EXPECT_FALSE(r.still_open) << row.keys;
    EXPECT_EQ(r.mask, row.result) << "mask \"" << row.mask << "\" keys " << row.keys;
    EXPECT_EQ(r.chosen, "") << row.keys;
  }
}

// A name of the locale's characters is edited a character at a time, so no key cuts one
// in two; a byte the locale cannot decode is a character of its own.
TEST_F(DialogKeysTest, EditingTheFieldGoesByWholeCharacters) {
  const LocaleGuard utf8("C.UTF-8");
  struct Row {
    const char* mask;
    const char* keys;
    const char* result;
  };
  const Row rows[] = {
      {"N\xC3\xA4me", "Left Left Left Backspace Tab Esc", "Nme"},
      {"N\xC3\xA4me", "Left Left Left Left Del Tab Esc", "Nme"},
      // The last character is the last of the locale's characters, not the last byte.
      {"N\xC3\xA4", "Left Left Del \"x\" Tab Esc", "Nx\xC3\xA4"},
      {"N\xC3\xA4me", "Left Backspace Backspace Backspace Tab Esc", "N"},
      // Typed as its code page 437 key, a character goes in as the locale writes it.
      {"N", "Left \"\x84me \x82\" Tab Esc", "N\xC3\xA4me \xC3\xA9"},
      // So does one the code page has no byte for.
      {"N", "Left U+0142 \"a\" Tab Esc",
       "N\xC5\x82"
       "a"},
      {"N\xC5\x82"
       "a",
       "Left Left Backspace Tab Esc", "Na"},
      {"caf\xE9.map", "Left Left Left Left Left Backspace Tab Esc", "caf.map"},
      {"caf\xE9.map", "Left Left Left Left Left \"e\" Tab Esc",
       "caf\xE9"
       "e.map"},
  };
  for (const Row& row : rows) {
    const DialogResult r = run_dialog(con, fs, row.mask, row.keys);
    EXPECT_EQ(r.mask, row.result) << "mask \"" << row.mask << "\" keys " << row.keys;
  }
  // Shown a glyph per character, the cursor on the character it stands at.
  run_dialog(con, fs, "N\xC3\xA4me", "Left Left Left");
  EXPECT_EQ(cells(con, 4, 35, 5),
            "N\x84\xB1"
            "e ");
  run_dialog(con, fs, "caf\xE9.map", "Left Left Left Left Left");
  EXPECT_EQ(cells(con, 4, 35, 8), "caf?\xB1map");
  run_dialog(con, fs, "N", "Left U+0142 \"a\"");
  EXPECT_EQ(cells(con, 4, 35, 4), "N?a\xB1");
}

TEST_F(DialogKeysTest, EditingShowsTheCursorAndKeepsLongTextsInsideTheField) {
  run_dialog(con, fs, "ab", "Left Left");
  EXPECT_EQ(cells(con, 4, 35, 3), "a\xB1 ");
  EXPECT_EQ(con.cell_attr(4, 36), k_text_attr);

  const std::string long_text = "abcdefghijklmnopqrstuvwxyz0123";
  run_dialog(con, fs, "", "\"" + long_text + "\"");
  // The view follows the cursor; the box's right border is untouched.
  EXPECT_EQ(cells(con, 4, 35, 24),
            "\xAE"
            "ijklmnopqrstuvwxyz0123\xB1");
  EXPECT_EQ(cells(con, 4, 59, 2), " \xBA");

  const DialogResult r = run_dialog(con, fs, "", "\"" + long_text + "\" Tab Esc");
  EXPECT_EQ(r.mask, long_text);
  run_dialog(con, fs, long_text, "");
  EXPECT_EQ(cells(con, 4, 35, 24), "abcdefghijklmnopqrstuvw\xAF");
}

TEST_F(DialogKeysTest, EnterInTheFieldAcceptsAnExactNameOrRefreshesTheList) {
  struct Row {
    const char* keys;
    const char* chosen;  // empty: still open
    Names files;
  };
  const Row rows[] = {
      // Editing ends with Enter: the list follows the mask and the field keeps the focus.
      {"Backspace \"*.txt\" Enter", "", {"notes.txt"}},
      // Enter again refreshes and moves on to the Files list.
      {"Backspace \"*.txt\" Enter Enter Enter", "notes.txt", {}},
      {"Backspace \"e2l2.map\" Enter Enter", "e2l2.map", {}},
      // A name in the wrong case is listed, not taken: the user picks the real one.
      {"Backspace \"e1l1.map\" Enter Enter", "", {"E1L1.MAP"}},
      {"Backspace \"e1l1.map\" Enter Enter Enter", "E1L1.MAP", {}},
      {"Backspace \"ZIP/Z.MAP\" Enter Enter", "ZIP/Z.MAP", {}},
      {"Backspace \"ZIP/*.MAP\" Enter Tab Enter", "ZIP/Z.MAP", {}},
  };
  for (const Row& row : rows) {
    const DialogResult r = run_dialog(con, fs, "*.map", row.keys);
    if (*row.chosen == '\0') {
      EXPECT_TRUE(r.still_open) << row.keys;
      EXPECT_EQ(files_shown(con), row.files) << row.keys;
    } else {
      EXPECT_EQ(r.chosen, path(row.chosen)) << row.keys;
    }
  }
  // The second Enter of the wrong-case name moved the focus to the listed file.
  run_dialog(con, fs, "*.map", "Backspace \"e1l1.map\" Enter Enter");
  EXPECT_EQ(highlight_row(con, 24, 13), 1);
  EXPECT_EQ(open_file_text(con), "E1L1.MAP");
}

TEST_F(DialogKeysTest, TabSkipsAnEmptyFilesListAndOkWithoutAName) {
  run_dialog(con, fs, "*.xyz", "Tab");
  EXPECT_EQ(highlight_row(con, 44, 8), 1);

  // OK returns whatever the field holds, even a mask that matched nothing.
  const DialogResult mask_ok = run_dialog(con, fs, "*.xyz", "Tab Tab Enter");
  EXPECT_EQ(mask_ok.chosen, path("*.xyz"));

  // After a directory change the field is empty: Tab passes OK by.
  run_dialog(con, fs, "*.xyz", "Tab Down Enter Tab");
  EXPECT_TRUE(focused_at(con, 21, 46));
  EXPECT_FALSE(focused_at(con, 19, 48));
  EXPECT_EQ(highlight_row(con, 44, 8), 0);
}

TEST_F(DialogKeysTest, FocusCyclesOverTheFiveElements) {
  // Files, Dirs, OK, CANCEL, then the field again, which shows the mask once more.
  run_dialog(con, fs, "*.map", "Tab Tab Tab Tab Tab");
  EXPECT_TRUE(focused_at(con, 4, 35));
  EXPECT_EQ(open_file_text(con), "*.map");
  EXPECT_FALSE(focused_at(con, 21, 46));
  EXPECT_FALSE(focused_at(con, 19, 48));

  run_dialog(con, fs, "*.map", "Tab Tab Tab");
  EXPECT_TRUE(focused_at(con, 19, 48));
  EXPECT_EQ(open_file_text(con), "E1L1.MAP");

  // Left from the Dirs list goes back to the Files list, or stays when that is empty.
  run_dialog(con, fs, "*.map", "Tab Tab Left");
  EXPECT_EQ(highlight_row(con, 24, 13), 1);
  EXPECT_EQ(highlight_row(con, 44, 8), 0);
  run_dialog(con, fs, "*.xyz", "Tab Left");
  EXPECT_EQ(highlight_row(con, 44, 8), 1);
}

TEST_F(DialogKeysTest, EscCancelsFromEveryElement) {
  const char* scripts[] = {
      "Esc",
      "Left Esc",
      "Tab Esc",
      "Tab Tab Esc",
      "Tab Tab Tab Esc",
      "Tab Tab Tab Tab Esc",
      "Tab Tab Tab Tab Enter",
      "Tab Tab Tab Tab \"x\" Down Enter",
  };
  for (const char* keys : scripts) {
    const DialogResult r = run_dialog(con, fs, "*.map", keys);
    EXPECT_FALSE(r.still_open) << keys;
    EXPECT_EQ(r.chosen, "") << keys;
    EXPECT_EQ(r.end, FileDialogEnd::cancelled) << keys;
  }
}

TEST_F(DialogKeysTest, DirectoryEntriesChangeTheWorkingDirectory) {
  const DialogResult in_zip = run_dialog(con, fs, "*.map", "Tab Tab Down Enter");
  ASSERT_TRUE(in_zip.still_open);
  EXPECT_EQ(working_dir(), path("ZIP"));
  EXPECT_EQ(files_shown(con), (Names{"Z.MAP"}));
  EXPECT_EQ(dirs_shown(con), (Names{"..", "[-/-]", "[-~-]"}));
  EXPECT_EQ(highlight_row(con, 44, 8), 1);
  EXPECT_EQ(open_file_text(con), "*.map");

  // The next call starts where the user left: "..", then Left to the Files list.
  const DialogResult back = run_dialog(con, fs, "*.map", "Tab Tab Enter Left Down Enter");
  EXPECT_EQ(back.chosen, path("e2l2.map"));
  EXPECT_EQ(working_dir(), root_);
}

TEST_F(DialogKeysTest, PlaceEntriesGoToTheRootAndHome) {
  dir("home");
  file("home/H.MAP");
  setenv("HOME", path("home").c_str(), 1);
  // "..", ZIP, _OLD, dir.map, home, [-/-], [-~-]
  const DialogResult home =
      run_dialog(con, fs, "*.map", "Tab Tab Down Down Down Down Down Down Enter");
  ASSERT_TRUE(home.still_open);
  EXPECT_EQ(working_dir(), path("home"));
  EXPECT_EQ(files_shown(con), (Names{"H.MAP"}));

  const DialogResult chosen = run_dialog(con, fs, "*.map", "Tab Tab Tab Enter");
  EXPECT_EQ(chosen.chosen, path("home/H.MAP"));

  // In home: "..", [-/-], [-~-].
  run_dialog(con, fs, "*.map", "Tab Tab Down Enter");
  EXPECT_EQ(working_dir(), "/");
  EXPECT_EQ(current_dir_text(con), "/");
}

TEST_F(DialogKeysTest, TheScreenUnderTheBoxAndTheCallersColoursComeBack) {
  for (int r = 1; r <= 25; ++r) {
    con.set_colours((r % 16) + (r % 3 == 0 ? 16 : 0), r % 8);
    for (int c = 1; c <= 80; ++c)
      con.write_at(r, c, std::string(1, static_cast<char>(32 + (r * 7 + c) % 200)));
  }
  con.set_colours(20, 5);
  con.move(12, 7);
  const ScreenGrid before = con.grid();
  const char* scripts[] = {"Tab Down Enter", "Esc", "Tab Tab Down Enter Tab Enter"};
  for (const char* keys : scripts) {
    const DialogResult r = run_dialog(con, fs, "*.map", keys);
    ASSERT_FALSE(r.still_open) << keys;
    EXPECT_TRUE(con.grid() == before) << keys;
    EXPECT_EQ(con.foreground(), 20) << keys;
    EXPECT_EQ(con.background(), 5) << keys;
    EXPECT_EQ(con.cursor_row(), 12) << keys;
    EXPECT_EQ(con.cursor_col(), 7) << keys;
  }
}

}  // namespace
}  // namespace quarrix
