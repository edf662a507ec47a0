/*
 * Checks the rules beneath the dialog as plain function calls, with no console and no directory
 * tree. Tables of inputs and expected results cover mask matching, error codes, path building and
 * list movement; single checks cover the fitting of names to a width. The fitting of non-ASCII
 * names depends on the process locale, so that test holds a LocaleGuard while it compares.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "console/key_codes.h"
#include "file_dialog/dialog_draw.h"
#include "file_dialog/dialog_errors.h"
#include "file_dialog/dialog_keys.h"
#include "file_dialog/dialog_scan.h"
#include "file_dialog/wildcard.h"
#include "support/locale_guard.h"

namespace quarrix {
namespace {

TEST(Wildcard, DosMasksMatchNamesInEitherCase) {
  struct Row {
    const char* mask;
    const char* name;
    bool match;
  };
  // A final ".*" also accepts a name with no dot, so "E1L1.*" takes E1L1 but not E1L10, while
  // "*.map" insists on the dot and refuses "map". The whole name has to be used up: "a*b*c" fails
  // on "aXbYc." because of the last dot. "?" needs exactly one character, "*" may stand for none.
  const Row rows[] = {
      {"*.map", "E1L1.MAP", true},
      {"*.MAP", "e2l2.map", true},
      {"*.map", "notes.txt", false},
      {"*.map", "map", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"E1L1.*", "E1L1", true},
      {"E1L1.*", "E1L1.BAK", true},
      {"E1L1.*", "E1L10", false},
      {"E?L1.MAP", "E2L1.MAP", true},
      {"E?L1.MAP", "EL1.MAP", false},
      {"e1l1.map", "E1L1.MAP", true},
      {"*.ma", "x.map", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXbYc.", false},
      {"*", "", true},
      {"?", "", false},
      {"", "", true},
      {"", "x", false},
      {"*zip*", "old_ZIP_maps", true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(wildcard_match(r.mask, r.name), r.match) << r.mask << " ~ " << r.name;
}

TEST(DialogErrors, HostErrnosMapOntoTheCodeFamily) {
  struct Row {
    int host_errno;
    int code;
    bool tolerated;
  };
  // Several errnos share one code. Those with no code of their own, such as ELOOP, become
  // host_failure_base plus the errno and are not tolerated.
  const Row rows[] = {
      {ENOENT, 76, true},
      {ENOTDIR, 76, true},
      {EACCES, 76, true},
      {EPERM, 76, true},
      {EIO, 71, true},
      {ENOMEDIUM, 71, true},
      {ENODEV, 68, true},
      {ENXIO, 68, true},
      {EROFS, 70, false},
      {ELOOP, dialog_code::host_failure_base + ELOOP, false},
      {ENAMETOOLONG, dialog_code::host_failure_base + ENAMETOOLONG, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(dialog_error_code(r.host_errno), r.code) << "errno " << r.host_errno;
    // Tolerance is asked of the code, not the errno, so errnos mapped to the same code cannot
    // differ in it.
    EXPECT_EQ(is_tolerated(r.code), r.tolerated) << "errno " << r.host_errno;
  }
  // No errno in the table gives 5 or 9, so these codes are tested directly.
  for (int code : {5, 9})
    EXPECT_TRUE(is_tolerated(code)) << code;
}

TEST(DialogPaths, ChosenPathJoinsTheFieldToTheCurrentDirectory) {
  struct Row {
    const char* dir;
    const char* name;
    const char* chosen;
  };
  // The root already ends in a slash and gets no second one. An absolute name replaces the
  // directory altogether.
  const Row rows[] = {
      {"/", "E1L1.MAP", "/E1L1.MAP"},
      {"/home/maps", "E1L1.MAP", "/home/maps/E1L1.MAP"},
      {"/home/maps", "ZIP/z.map", "/home/maps/ZIP/z.map"},
      {"/home/maps", "/srv/x.map", "/srv/x.map"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(chosen_path(r.dir, r.name), r.chosen) << r.dir << " + " << r.name;

  // The directory part keeps its slash, which resolve_dir passes on, and a spec ending in a slash
  // gets the mask "*.*".
  EXPECT_EQ(split_spec("*.map").dir_part, "");
  EXPECT_EQ(split_spec("ZIP/*.map").dir_part, "ZIP/");
  EXPECT_EQ(split_spec("ZIP/*.map").mask, "*.map");
  EXPECT_EQ(split_spec("/srv/").mask, "*.*");
  EXPECT_EQ(resolve_dir("/a", "ZIP/"), "/a/ZIP/");
  EXPECT_EQ(resolve_dir("/", "ZIP/"), "/ZIP/");
  EXPECT_EQ(resolve_dir("/a", "/srv/"), "/srv/");
}

TEST(DialogLists, HighlightMovesAndScrollsByTheListKeys) {
  struct Row {
    // top and row both count from 1, so the highlighted entry is top + row - 1.
    int count, rows, top, row, scan;
    int want_top, want_row;
    ListMove move;
  };
  // PgDn first goes to the last filled row and scrolls only from there. With 30 entries in 13 rows
  // the last top is 18, so a page on from 14 gives 18 and not 27; with 10 in 8 it is 3. PgUp
  // mirrors this: 18 - 13 = 5, and from 5 it stops at 1. A list shorter than its window, 5 in 13,
  // ends at row 5 and does not scroll.
  const Row table[] = {
      {5, 13, 1, 1, scan::pgdn, 1, 5, ListMove::row_moved},
      {5, 13, 1, 5, scan::pgdn, 1, 5, ListMove::none},
      {5, 13, 1, 5, scan::down, 1, 5, ListMove::none},
      {5, 13, 1, 1, scan::up, 1, 1, ListMove::none},
      {5, 13, 1, 3, scan::pgup, 1, 1, ListMove::row_moved},
      {30, 13, 1, 13, scan::down, 2, 13, ListMove::scrolled},
      {30, 13, 1, 13, scan::pgdn, 14, 13, ListMove::scrolled},
      {30, 13, 14, 13, scan::pgdn, 18, 13, ListMove::scrolled},
      {30, 13, 18, 13, scan::pgdn, 18, 13, ListMove::none},
      {30, 13, 18, 1, scan::pgup, 5, 1, ListMove::scrolled},
      {30, 13, 5, 1, scan::pgup, 1, 1, ListMove::scrolled},
      {30, 13, 3, 1, scan::up, 2, 1, ListMove::scrolled},
      {10, 8, 1, 8, scan::pgdn, 3, 8, ListMove::scrolled},
      {10, 8, 3, 2, scan::pgdn, 3, 8, ListMove::row_moved},
  };
  for (const Row& r : table) {
    // move_in_list changes both in place, so it gets copies and the messages can still print the
    // starting position.
    int top = r.top, row = r.row;
    const ListMove move = move_in_list(top, row, r.count, r.rows, r.scan);
    EXPECT_EQ(top, r.want_top) << "count " << r.count << " top " << r.top << " row " << r.row
                               << " scan " << r.scan;
    EXPECT_EQ(row, r.want_row) << "count " << r.count << " top " << r.top << " row " << r.row
                               << " scan " << r.scan;
    EXPECT_EQ(move, r.move) << "count " << r.count << " top " << r.top << " row " << r.row
                            << " scan " << r.scan;
  }
}

TEST(DialogDraw, LongNamesAreCutWithAMarkerAndLongDirectoriesShowTheirEnd) {
  EXPECT_EQ(fit_name("E1L1.MAP", 12), "E1L1.MAP");
  EXPECT_EQ(fit_name("twelve_chars", 12), "twelve_chars");
  // One character too many costs two: eleven stay and the marker takes the twelfth column.
  EXPECT_EQ(fit_name("thirteen_char", 12), "thirteen_ch\xAF");
  EXPECT_EQ(fit_dir("/home/maps", 24), "/home/maps");
  // The path has 28 characters; the marker and the last 23 fill the width.
  EXPECT_EQ(fit_dir("/home/someone/games/maps/old", 24), "\xAE/someone/games/maps/old");
}

TEST(DialogDraw, NamesAreShownAsTheLocaleDecodesThem) {
  {
    // The block ends this guard's life before the one for "C" is made. Inside it, six two-byte
    // letters and ".MAP" are 16 bytes but 10 characters, so they fit in 12 uncut.
    const LocaleGuard utf8("C.UTF-8");
    EXPECT_EQ(fit_name("caf\xC3\xA9.map", 12), "caf\x82.map");  // shown as its CP437 glyph
    // Characters, not bytes, count towards the width.
    EXPECT_EQ(fit_name("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.MAP", 12),
              "\x82\x82\x82\x82\x82\x82.MAP");
    // A byte that is no character of the locale's set is a replacement mark of its own.
    EXPECT_EQ(fit_name("caf\xE9.map", 12), "caf?.map");
    // The first \xE9 is followed by "t", which cannot continue a UTF-8 sequence, so it alone
    // becomes "?" and decoding resumes at the "t".
    EXPECT_EQ(fit_dir("/home/\xE9t\xC3\xA9", 24), "/home/?t\x82");
  }
  const LocaleGuard plain("C");
  // Here neither byte of the pair decodes, so each gets a mark of its own and the name grows by
  // one column.
  EXPECT_EQ(fit_name("caf\xC3\xA9.map", 12), "caf??.map");
}

}  // namespace
}  // namespace quarrix
