/*
 * Runs the shell's pop-up boxes without a terminal: a scripted key queue drives a TextConsole over
 * a memory backend, and the tests then compare screen cells, colours, map files and the document's
 * state. A box reads keys until one closes it, and when the queue runs dry the read throws
 * ScriptExhausted. Tests that want to look at an open box therefore expect that throw and inspect
 * the grid afterwards. Tests that close the box compare the whole grid with a snapshot taken
 * before it opened. Bench supplies the common start, and many cases use a second Bench so that
 * nothing left by an open box carries over.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "editing/value_editor.h"
#include "shell/browser.h"
#include "shell/key_help.h"
#include "shell/shell_screens.h"
#include "support/file_size_limit.h"
#include "support/map_builder.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

namespace fs = std::filesystem;

// Each name is followed by a space, so more keys can be appended directly to the result.
// backspaces(8) rubs out the eight characters of EDIT.MAP at the end of the proposed path and
// leaves the directory before it. Zero gives an empty string.
std::string backspaces(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s += "Backspace ";
  return s;
}

// The same index goes to MapBuilder::set, commit_field, current_field and field_row, so a change
// here has to suit all of them.
constexpr int k_ceilingz = 3;

// An open map on the browser screen: the title rows, sector 0 with its field
// highlighted, a working copy.
class Bench {
 public:
  // A wall count of 3 means "keep the given map". With another count the map argument is replaced
  // by a new one, so passing both loses the map.
  explicit Bench(int walls = 3, MapBuilder map = MapBuilder(2, 3, 1)) {
    if (walls != 3)
      map = MapBuilder(1, walls, 0);
    // The trailer goes on before the bytes are taken, so original holds it too. edited_bytes()
    // adds the same one, and so the comparisons also cover what follows the map's own data.
    map.trailer("TRAIL");
    original = map.bytes();
    path = tmp.path() / "EDIT.MAP";
    map.write(path);
    // The document has to be open before the title is drawn, since the row shows ps.doc.map_path.
    // The working copy comes next, so that the edits of a test go there and the file keeps its
    // bytes until a save.
    ps.doc.open_map(path.string());
    ps.doc.make_working_copy();
    // The label is 16 characters long and fills columns 1 to 16, so the path starts at column 17.
    // A save draws the path again in the same place and colours, which is why these must agree
    // with it for the grid comparisons to hold.
    con.write_at(2, 1, " Current File = ", 11, 0);
    con.write_at(2, 17, ps.doc.map_path, 7, 0);
    // show_object() and highlight_field() are handed nothing but ps, so type, field and selection
    // are set before either is called.
    ps.current_type = ObjectType::sector;
    ps.current_field = k_ceilingz;
    ps.field_select_on = true;
    show_object(ps);
    highlight_field(ps);
  }

  // Keys are just queued here; they are read once a box is called. In a script a quoted text
  // stands for its single characters, and named keys such as Enter stand bare.
  void keys(const std::string& script) { con.queue_script(parse_key_script(script)); }

  // An edit in the working copy, as a commit of the value editor leaves it.
  void edit_ceilingz(std::int32_t v) {
    // The object is read first so that the commit starts from its current fields and changes one
    // of them.
    ps.doc.read_object(ObjectType::sector, 0, ps.object_fields);
    ps.doc.commit_field(ObjectType::sector, 0, ps.object_fields, k_ceilingz, v);
  }
  // Builds the expected file from scratch instead of reading it back from the document, so a
  // mistake in saving cannot hide. It repeats the default map of the constructor and is no match
  // for a Bench made with another wall count.
  std::string edited_bytes(std::int32_t v) const {
    MapBuilder m(2, 3, 1);
    m.set(ObjectType::sector, 0, k_ceilingz, v).trailer("TRAIL");
    return m.bytes();
  }

  // Members are destroyed in reverse order, so the directory goes last, after the document that
  // works on files in it. backend, con and ps also depend on this order, each being built on the
  // one before.
  TempDir tmp;
  fs::path path;
  std::string original;
  MemoryBackend backend;
  TextConsole con{backend, true};
  ProgramState ps{con, shell_screens()};
};

// ---- screen boxes ----

TEST(ScreenBox, RestoresEveryCharacterAndAttributeIncludingBlink) {
  MemoryBackend backend;
  TextConsole con(backend, true);
  ProgramState ps(con, shell_screens());
  // Rows 10 to 16 reach one row past the box on either side, so a restore that drew too much would
  // show. The foregrounds run from 0 to 31, beyond the 16 plain ones, and the backgrounds from 0
  // to 7.
  for (int r = 10; r <= 16; ++r)
    for (int c = 1; c <= 80; ++c) {
      con.set_colours((r * 7 + c) % 32, (r + c) % 8);
      // The codes run from 32 to 231 and differ from cell to cell, so a restore shifted by one
      // column would be noticed. Row 11 starts at 881 % 200 = 81, code 113, and runs on past 127,
      // which brings in characters that are negative as a signed char.
      con.write_at(r, c, std::string(1, static_cast<char>(32 + (r * 80 + c) % 200)));
    }
  const ScreenGrid before = con.grid();
  save_screen_box(ps.console, ps.box_record, 11, 12, 57, 5);
  // The last cell filled was row 16, column 80, which left the colours at 192 % 32 = 0 and 96 % 8
  // = 0. The 14 on 3 found here can thus come only from saving the box.
  EXPECT_EQ(con.foreground(), 14);
  EXPECT_EQ(con.background(), 3);
  for (int r = 11; r <= 15; ++r)
    con.write_at(r, 12, std::string(57, '#'));
  restore_screen_box(ps.console, ps.box_record);
  EXPECT_TRUE(con.grid() == before);
  EXPECT_TRUE(ps.box_record.cells.empty());
  // Nothing is recorded any more: a second restore draws nothing.
  con.write_at(11, 12, "x");
  restore_screen_box(ps.console, ps.box_record);
  EXPECT_EQ(con.cell_char(11, 12), 'x');
}

// The box covers columns 70 to 80 and rows 24 to 25, so its last cell is the corner of the screen.
// Writing there in the ordinary way may scroll everything up a row; "top" in row 1 would then be
// gone and the grids would differ.
TEST(ScreenBox, ABoxReachingTheLastCellRestoresWithoutScrolling) {
  MemoryBackend backend;
  TextConsole con(backend, true);
  ProgramState ps(con, shell_screens());
  con.write_at(1, 1, "top");
  con.write_at(25, 80, "z");
  const ScreenGrid before = con.grid();
  save_screen_box(ps.console, ps.box_record, 24, 70, 11, 2);
  con.write_at(24, 70, std::string(11, '#'));
  restore_screen_box(ps.console, ps.box_record);
  EXPECT_TRUE(con.grid() == before);
}

// ---- help ----

TEST(Help, BoxTextsAndColours) {
  Bench b;
  // No keys are queued, so the box is drawn and the first read throws, leaving it on the screen
  // for the checks.
  EXPECT_THROW(show_help(b.ps), ScriptExhausted);
  const TextConsole& con = b.con;
  // The bytes are the double-line frame characters of code page 437. Two corners and 56 bars make
  // 58 cells, columns 11 to 68.
  EXPECT_EQ(cells(con, 5, 11, 58), "\xC9" + std::string(56, '\xCD') + "\xBB");
  EXPECT_EQ(cells(con, 20, 11, 58), "\xC8" + std::string(56, '\xCD') + "\xBC");
  EXPECT_EQ(cells(con, 18, 11, 58), "\xBA" + std::string(56, ' ') + "\xBA");
  EXPECT_EQ(con.cell_attr(5, 11), attr(14, 3));
  // The cells just above and just left of the corner stay blank, so the frame begins exactly here.
  EXPECT_EQ(con.cell_char(4, 11), ' ');
  EXPECT_EQ(con.cell_char(5, 10), ' ');
  struct Text {
    int row, col;
    const char* text;
    int fg;
  };
  // A row whose parts differ in colour has one entry for each part, as with a key name in 10 and
  // its description in 15. The background is 3 for all of them.
  const Text texts[] = {
      {6, 14, "Function Keys:", 11},
      {7, 15, "F1", 10},
      {7, 18, "- Help: Displays this help message", 15},
      {8, 15, "F2", 10},
      {8, 18, "- Help: At any time displays keystroke options", 15},
      {9, 15, "F3", 10},
      {9, 18, "- Save Map file", 15},
      {10, 15, "F5", 10},
      {10, 18, "- Search / Search and Replace", 15},
      {11, 15, "G", 10},
      {11, 18, "- Follow a link; on lotag or hitag: tag partners", 15},
      {12, 14, "Recognized Functions, Operators, Constants etc.:", 11},
      {13, 15, "abs int sgn log log2 log10 sin cos tan asn acn atn", 15},
      {14, 15, "fact mod deg rad &b &not and or xor ........rnd pi", 15},
      {15, 15, "              ( ) [ ] { } ^ * / + -", 15},
      {16, 15, "  bitmask !bitmask elemx elem(~) select# object#", 0},
      {17, 15, "  found# tfound# ........... walls(~) sprites(~)", 0},
      {19, 14, "* For detailed information please read QUARRIX.TXT", 11},
  };
  for (const Text& t : texts) {
    const std::string text = t.text;
    EXPECT_EQ(cells(con, t.row, t.col, static_cast<int>(text.size())), text);
    // Each column is checked, not just the first. A wrong cell ends the test at once, so one wrong
    // colour does not give a failure for every letter.
    for (int c = t.col; c < t.col + static_cast<int>(text.size()); ++c)
      ASSERT_EQ(con.cell_attr(t.row, c), attr(t.fg, 3)) << text << " column " << c;
  }
}

// The help box of the first screens, then "More keys": the keys that came later, per
// screen, as their rows describe them.
TEST(Help, AnyKeyGoesOnToTheKeysThatCameLater) {
  // The expected rows come from the table itself, so new rows need no change here. The list of
  // names at the end is written out by hand and catches a key that has dropped out of the table.
  const std::vector<std::vector<MoreKeysRow>> pages = more_keys_pages();
  ASSERT_FALSE(pages.empty());
  std::vector<std::string> shown;
  std::string keys = "Space";  // past the help box
  // The script grows by one key for each page: "Space" stops on the first page, "Space Space" on
  // the second. Every page gets its own Bench and is reached from the start.
  for (std::size_t page = 0; page < pages.size(); ++page, keys += " Space") {
    SCOPED_TRACE(page);
    Bench b;
    b.keys(keys);
    EXPECT_THROW(show_help(b.ps), ScriptExhausted);
    const TextConsole& con = b.con;
    EXPECT_EQ(cells(con, 1, 3, 11), " More keys ");
    EXPECT_EQ(con.cell_attr(1, 1), attr(14, 3));
    // Every row of the page as more_keys_pages() has it, in its place and colours.
    int row = 2;
    for (const MoreKeysRow& r : pages[page]) {
      // Headings start at column 3, key names at column 4 and descriptions at column 20. The
      // heading is compared together with its colon.
      if (!r.heading.empty()) {
        EXPECT_EQ(cells(con, row, 3, static_cast<int>(r.heading.size()) + 1), r.heading + ":");
      }
      EXPECT_EQ(cells(con, row, 4, static_cast<int>(r.names.size())), r.names) << row;
      EXPECT_EQ(cells(con, row, 20, static_cast<int>(r.text.size())), r.text) << row;
      // A row may have no key name, and then there is no key colour to look for in column 4.
      if (!r.names.empty()) {
        EXPECT_EQ(con.cell_attr(row, 4), attr(10, 3)) << r.names;
        EXPECT_EQ(con.cell_attr(row, 20), attr(15, 3)) << r.names;
        shown.push_back(r.names);
      }
      ++row;
    }
    // The corner must come directly after the last row, so the height of the box follows the
    // number of rows on the page.
    EXPECT_EQ(cells(con, row, 1, 1), "\xC8");
    // A page that others follow says so on its frame.
    EXPECT_EQ(cells(con, row, 62, 15) == " any key: more ", page + 1 < pages.size());
  }
  // The browser's keys that came after its first screen, and the new screens' keys.
  for (const char* names : {"G", "Backspace", "U", "Ctrl+R", "F4", "F6", "Enter", "M", "A",
                            "Tab  PgDn", "Esc  F6", "PgUp  PgDn"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), names), shown.end()) << names;
}

// Esc closes "More keys" from any page; the last page closes on any key.
TEST(Help, EscOrTheLastPageClosesTheKeysThatCameLater) {
  // The way to the end takes one key for the help box and one for each page, so with two pages it
  // is three times Space. One key too few would throw and one too many would stay in the queue,
  // which the check for an empty script would show.
  const std::size_t pages = more_keys_pages().size();
  std::string to_the_end = "Space";
  for (std::size_t i = 0; i < pages; ++i)
    to_the_end += " Space";
  for (const std::string& keys : {std::string("Space Esc"), to_the_end}) {
    Bench b;
    const ScreenGrid before = b.con.grid();
    b.keys(keys);
    show_help(b.ps);
    EXPECT_TRUE(b.con.script_empty()) << keys;
    EXPECT_TRUE(b.con.grid() == before) << keys << "\n" << b.con.dump_text();
  }
}

TEST(Help, PutsTheHighlightedValueBackInItsColours) {
  Bench b;
  const int row = field_row(k_ceilingz), col = field_value_column(k_ceilingz);
  // Makes sure that the highlight is there beforehand; without it the comparison after the help
  // would prove nothing about its colours.
  ASSERT_EQ(b.con.cell_attr(row, col), attr(10, 4));
  const ScreenGrid before = b.con.grid();
  b.keys("Enter Esc");  // the help box, then its "More keys" box
  show_help(b.ps);
  EXPECT_TRUE(b.con.script_empty());  // the closing keys are used up
  EXPECT_TRUE(b.con.grid() == before) << b.con.dump_text();
  EXPECT_EQ(b.con.cell_attr(row, col), attr(10, 4));
  // The current colours have to come back as well as the cells, or the next text written would
  // appear in those of the box.
  EXPECT_EQ(b.con.foreground(), 7);
  EXPECT_EQ(b.con.background(), 0);
}

// ---- jump prompt ----

struct JumpCase {
  int walls;
  const char* keys;
  int object;
};

// A digit that would bring the number to the object count or beyond resets it to 0. With 120
// walls, 1, 2, 0 gives 120 and so 0, and a 7 after that gives 7. Left drops the last digit, so 12
// becomes 1 and a 5 makes 15, while Backspace and Del clear the number: 11, Backspace, 7 gives 7.
// Letters, Home and the boxes behind F1, F2 and F3 leave it alone.
const JumpCase k_jump_cases[] = {
    {120, "\"119\" Enter", 119},           {120, "\"120\" Enter", 0},
    {120, "\"12\" \"0\" \"7\" Enter", 7},  {120, "Enter", 0},
    {120, "\"12\" Left \"5\" Enter", 15},  {120, "\"11\" Backspace \"7\" Enter", 7},
    {120, "\"11\" Del Enter", 0},          {120, "\"1\" \"x\" Home \"1\" Enter", 11},
    {120, "\"1\" F2 \"1\" Enter", 11},     {120, "\"1\" F1 Space Esc \"1\" Enter", 11},
    {120, "\"1\" F3 Esc \"1\" Enter", 11}, {5000, "\"4999\" Enter", 4999},
    {5000, "\"49999\" Enter", 0},          {5000, "\"49999\" \"3\" Enter", 3},
};

TEST(Jump, TypedNumberNeverPassesTheLastObject) {
  for (const JumpCase& c : k_jump_cases) {
    SCOPED_TRACE(std::to_string(c.walls) + " walls: " + c.keys);
    Bench b(c.walls);
    b.ps.current_type = ObjectType::wall;
    // Starts away from 0, so that the cases ending at 0 show a real jump: Enter with nothing typed
    // goes to object 0 and does not stay at 5.
    b.ps.current_object = 5;
    b.keys(c.keys);
    jump_prompt(b.ps);
    EXPECT_TRUE(b.con.script_empty());
    EXPECT_EQ(b.ps.current_object, c.object);
    // The prompt row has to be empty again and the title row has to name the new object, so the
    // jump also redraws the screen.
    EXPECT_EQ(b.con.row_text(19), "");
    EXPECT_EQ(b.con.row_text(9), " WALL Number " + std::to_string(c.object) + " :");
  }
}

TEST(Jump, PromptRowAndLegend) {
  Bench b(120);
  b.ps.current_type = ObjectType::wall;
  b.keys("\"123\"");  // 123 is not below 120: the 3 resets the number
  EXPECT_THROW(jump_prompt(b.ps), ScriptExhausted);
  EXPECT_EQ(b.con.row_text(19), "   Jump to 0_");
  b.keys("\"11\" F2");
  EXPECT_THROW(jump_prompt(b.ps), ScriptExhausted);
  EXPECT_EQ(b.con.row_text(19), "   Jump to 11_");
  // Three blanks come first, so column 4 is the J and column 13 the second digit of 11: label and
  // number share one colour.
  EXPECT_EQ(b.con.cell_attr(19, 4), attr(15, 0));
  EXPECT_EQ(b.con.cell_attr(19, 13), attr(15, 0));
  // The byte 0x1B shows as a left arrow in code page 437. The legend has 60 characters, so
  // centring it in 80 columns gives (80 - 60) / 2 = 10 as its first column.
  const std::string legend = "0 1 2 3 4 5 6 7 8 9  \x1B  DEL  BCKSPC  ENTER  ESC  Q  F1 F2 F3";
  EXPECT_EQ(
      cells(b.con, 24, (80 - static_cast<int>(legend.size())) / 2, static_cast<int>(legend.size())),
      legend);
}

TEST(Jump, EscKeepsTheObjectAndQQuits) {
  Bench b(120);
  b.ps.current_type = ObjectType::wall;
  b.ps.current_object = 5;
  // Bench has drawn sector 0, so wall 5 is drawn before the snapshot; otherwise the grids would
  // differ for that reason alone.
  show_object(b.ps);
  highlight_field(b.ps);
  const ScreenGrid before = b.con.grid();
  b.keys("\"77\" Esc");
  jump_prompt(b.ps);
  EXPECT_EQ(b.ps.current_object, 5);
  EXPECT_TRUE(b.con.grid() == before);
  b.keys("\"7\" \"Q\"");
  // Q leaves by an exception from inside the prompt, even with a digit already typed.
  EXPECT_THROW(jump_prompt(b.ps), ProgramQuit);
}

// ---- save dialog ----

TEST(SaveDialog, ProposesTheMapPathAndSavesOverIt) {
  Bench b;
  b.edit_ceilingz(-1024);
  // The old file is longer than what is saved now: nothing may be left beyond it.
  std::ofstream(b.path, std::ios::binary | std::ios::app) << std::string(300, 'x');
  EXPECT_THROW(save_map_as(b.ps), ScriptExhausted);
  EXPECT_EQ(cells(b.con, 11, 12, 57), "\xC9" + std::string(55, '\xCD') + "\xBB");
  EXPECT_EQ(cells(b.con, 15, 12, 57), "\xC8" + std::string(55, '\xCD') + "\xBC");
  EXPECT_EQ(b.con.cell_attr(11, 12), attr(11, 3));
  EXPECT_EQ(cells(b.con, 13, 15, 18), "Save MAP file as :");
  EXPECT_EQ(b.con.cell_attr(13, 15), attr(14, 3));
  // The name field has 31 cells and shows the end of a long path, with the cursor after it. For a
  // path of 40 characters the text has 41, substr starts at 10, and the last 31 remain.
  const std::string shown = b.path.string() + "_";
  EXPECT_EQ(cells(b.con, 13, 35, 31), shown.substr(shown.size() > 31 ? shown.size() - 31 : 0, 31));

  Bench s;
  s.edit_ceilingz(-1024);
  std::ofstream(s.path, std::ios::binary | std::ios::app) << std::string(300, 'x');
  const ScreenGrid before = s.con.grid();
  s.keys("Enter");
  save_map_as(s.ps);
  EXPECT_EQ(file_bytes(s.path), s.edited_bytes(-1024));
  EXPECT_FALSE(s.ps.doc.has_unsaved_changes());
  // The title row is covered by this too: saving over the same path must leave it reading as
  // before.
  EXPECT_TRUE(s.con.grid() == before) << s.con.dump_text();
  // Further edits still go to the working copy.
  s.edit_ceilingz(5);
  EXPECT_EQ(file_bytes(s.path), s.edited_bytes(-1024));
}

TEST(SaveDialog, SavesUnderANewNameInAnotherDirectory) {
  Bench b;
  // The directory has to exist already, because the dialog does not create one.
  fs::create_directory(b.tmp.path() / "sub");
  b.edit_ceilingz(77);
  // The erased part is just the file name, so "sub/New.map" is typed after the directory and the
  // save goes below it.
  b.keys(backspaces(std::string("EDIT.MAP").size()) + "\"sub/New.map\" Enter");
  save_map_as(b.ps);
  const fs::path target = b.tmp.path() / "sub" / "New.map";
  EXPECT_EQ(file_bytes(target), b.edited_bytes(77));
  EXPECT_EQ(file_bytes(b.path), b.original);
  // A save under a new name moves the document there, and the title row and the next proposal
  // follow, while the old file keeps its bytes.
  EXPECT_EQ(b.ps.doc.map_path, target.string());
  EXPECT_EQ(b.con.row_text(2), " Current File = " + target.string());
  EXPECT_EQ(b.con.cell_attr(2, 17), attr(7, 0));
  EXPECT_FALSE(b.ps.doc.has_unsaved_changes());

  // The next dialog proposes the new path.
  EXPECT_THROW(save_map_as(b.ps), ScriptExhausted);
  const std::string shown = target.string() + "_";
  EXPECT_EQ(cells(b.con, 13, 35, 31), shown.substr(shown.size() > 31 ? shown.size() - 31 : 0, 31));
}

// 400 backspaces are meant to outnumber the characters of the path, and those that find nothing
// left to delete do no harm. A name made of blanks counts as empty. In each case the dialog closes
// and the edits stay unsaved.
TEST(SaveDialog, CancelOrAnEmptyNameSavesNothing) {
  for (const std::string& script :
       {std::string("Esc"), std::string("\"1\" Esc"), backspaces(400) + "Enter",
        backspaces(400) + "Space Space Enter"}) {
    SCOPED_TRACE(script.substr(0, 40));
    Bench b;
    b.edit_ceilingz(9);
    const ScreenGrid before = b.con.grid();
    b.keys(script);
    save_map_as(b.ps);
    EXPECT_TRUE(b.con.script_empty());
    EXPECT_EQ(file_bytes(b.path), b.original);
    EXPECT_TRUE(b.ps.doc.has_unsaved_changes());
    EXPECT_TRUE(b.con.grid() == before);
  }
}

TEST(SaveDialog, AFailedSaveSaysWhyAndKeepsEverything) {
  Bench b;
  b.edit_ceilingz(9);
  const std::string script = backspaces(std::string("EDIT.MAP").size()) + "\"nodir/X.MAP\" Enter";
  b.keys(script);
  EXPECT_THROW(save_map_as(b.ps), ScriptExhausted);
  // The message row has 55 cells, columns 13 to 67, between the frame's sides in columns 12 and
  // 68. The two checks on those sides show that a long reason does not run over the frame.
  const std::string message = cells(b.con, 14, 13, 55);
  EXPECT_EQ(message.substr(0, 14), " Cannot save: ") << message;
  EXPECT_EQ(b.con.cell_attr(14, 13), attr(14, 3));
  EXPECT_EQ(b.con.cell_char(14, 12), 0xBA);
  EXPECT_EQ(b.con.cell_char(14, 68), 0xBA);

  Bench s;
  s.edit_ceilingz(9);
  const ScreenGrid before = s.con.grid();
  // One Esc is enough: it takes the message away and closes the box in the same step, as the empty
  // script shows.
  s.keys(script + " Esc");
  save_map_as(s.ps);
  EXPECT_TRUE(s.con.script_empty());
  EXPECT_TRUE(s.con.grid() == before) << s.con.dump_text();
  EXPECT_TRUE(s.ps.doc.has_unsaved_changes());
  EXPECT_EQ(s.ps.doc.map_path, s.path.string());
  EXPECT_FALSE(fs::exists(s.tmp.path() / "nodir"));
  EXPECT_EQ(file_bytes(s.path), s.original);
  // The edits are still there to be saved elsewhere.
  s.keys("Enter");
  save_map_as(s.ps);
  EXPECT_EQ(file_bytes(s.path), s.edited_bytes(9));
}

TEST(SaveDialog, ASaveThatFailsPartWayLeavesTheOldMapAndTheEdits) {
  Bench b;
  b.edit_ceilingz(9);
  // The limit below makes the save fail only if the map is larger than it, so this has to hold for
  // the test to mean anything.
  ASSERT_GT(b.original.size(), 100u);
  {
    // The limit lasts as long as this object. The inner block ends it before the files are read
    // and before the second save, which must succeed.
    FileSizeLimit limit(100);
    b.keys("Enter");
    EXPECT_THROW(save_map_as(b.ps), ScriptExhausted);
  }
  EXPECT_EQ(cells(b.con, 14, 13, 14), " Cannot save: ");
  EXPECT_EQ(file_bytes(b.path), b.original);
  EXPECT_TRUE(b.ps.doc.has_unsaved_changes());
  int files = 0;
  // Each comparison adds 1 for a file that is neither the map, nor the working copy, nor its
  // journal.
  for (const auto& e : fs::directory_iterator(b.tmp.path()))
    files += e.path() != b.path && e.path() != b.ps.doc.working_copy_path() &&
             e.path() != b.ps.doc.journal_path();
  EXPECT_EQ(files, 0);  // no part file left behind
  // Without the limit the same dialog saves.
  b.keys("Enter");
  save_map_as(b.ps);
  EXPECT_EQ(file_bytes(b.path), b.edited_bytes(9));
}

// A failure that names where the old map was kept is longer than the box's row: it goes
// on over a second row and loses nothing.
TEST(SaveDialog, AMessageTooLongForTheRowGoesOnOverASecondOne) {
  const std::string kept =
      "Cannot save: input/output error, old map kept in .quarrix-old-4194304-17.tmp";
  // A row has 55 cells. A message of 54 characters still gets its leading blank, and one of 55
  // gives it up to fit. The longest breaks between words: its first row takes 49 cells and 6
  // blanks, since the file name would not fit there, and the second takes 28 and 27 blanks.
  const struct {
    std::string message;
    std::vector<std::string> rows;
  } cases[] = {
      {"Cannot save: permission denied",
       {" Cannot save: permission denied" + std::string(24, ' ')}},
      {std::string(54, 'x'), {" " + std::string(54, 'x')}},
      {std::string(55, 'y'), {std::string(55, 'y')}},
      {kept,
       {" Cannot save: input/output error, old map kept in" + std::string(6, ' '),
        " .quarrix-old-4194304-17.tmp" + std::string(27, ' ')}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(save_box_rows(c.message), c.rows) << c.message;
}

// The replace question: only Y replaces; N and Esc go back to the name, where editing
// goes on; other keys are not answers.
TEST(SaveDialog, ReplacingAnotherFileIsAskedFirst) {
  // The answer is typed once the question is up. After N or Esc the name is still OTHER.MAP, so
  // Backspace and 2 turn it into OTHER.MA2, which does not exist and is saved without a question.
  const struct {
    const char* answer;
    bool replaced;
  } cases[] = {
      {"\"y\"", true},
      {"\"x\" Enter F3 \"Y\"", true},
      {"\"n\" Backspace \"2\" Enter", false},
      {"Esc Backspace \"2\" Enter", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Bench b;
    b.edit_ceilingz(9);
    const fs::path other = b.tmp.path() / "OTHER.MAP";
    std::ofstream(other, std::ios::binary) << "other";
    b.keys(backspaces(std::string("EDIT.MAP").size()) + "\"OTHER.MAP\" Enter");
    EXPECT_THROW(save_map_as(b.ps), ScriptExhausted);
    EXPECT_EQ(cells(b.con, 14, 13, 55), " File exists - replace it? (Y/N)" + std::string(23, ' '));
    EXPECT_EQ(b.con.cell_attr(14, 14), attr(14, 3));
    // The other file must be untouched while the question is still open.
    EXPECT_EQ(file_bytes(other), "other");

    Bench s;
    s.edit_ceilingz(9);
    std::ofstream(s.tmp.path() / "OTHER.MAP", std::ios::binary) << "other";
    s.keys(backspaces(std::string("EDIT.MAP").size()) + "\"OTHER.MAP\" Enter " + c.answer);
    save_map_as(s.ps);
    EXPECT_TRUE(s.con.script_empty());
    EXPECT_EQ(file_bytes(s.tmp.path() / "OTHER.MAP"), c.replaced ? s.edited_bytes(9) : "other");
    if (!c.replaced) {
      EXPECT_EQ(file_bytes(s.tmp.path() / "OTHER.MA2"), s.edited_bytes(9));
    }
    EXPECT_FALSE(s.ps.doc.has_unsaved_changes());
    // The map that was opened keeps its old bytes in every case, because the edits went to another
    // name.
    EXPECT_EQ(file_bytes(s.path), s.original);
  }
}

// After a failed save the box stays: the message lasts until the next key, which edits the
// same name; a name that works then saves.
TEST(SaveDialog, AFailedSaveKeepsTheBoxAndTheNameForACorrection) {
  Bench b;
  b.edit_ceilingz(9);
  b.keys(backspaces(std::string("EDIT.MAP").size()) + "\"nodir/X.MAP\" Enter");
  EXPECT_THROW(save_map_as(b.ps), ScriptExhausted);
  ASSERT_EQ(cells(b.con, 14, 13, 14), " Cannot save: ");
  // Home changes nothing in the name, so what differs on the screen afterwards is due to the key
  // press and not to new text.
  b.keys("Home");
  EXPECT_THROW(save_map_as(b.ps), ScriptExhausted);
  EXPECT_EQ(cells(b.con, 14, 13, 55), std::string(55, ' ')) << "the message went with the key";
  EXPECT_EQ(b.con.cell_attr(14, 13), attr(11, 3));
  EXPECT_EQ(cells(b.con, 13, 35, 1), "_") << "Home moved the cursor of the same name";
  EXPECT_EQ(cells(b.con, 11, 12, 1), "\xC9") << "the box is still open";

  Bench s;
  s.edit_ceilingz(9);
  // The second run of backspaces removes the 11 characters of the failed name, so that X.MAP lands
  // directly in the map's directory.
  s.keys(backspaces(std::string("EDIT.MAP").size()) + "\"nodir/X.MAP\" Enter " +
         backspaces(std::string("nodir/X.MAP").size()) + "\"X.MAP\" Enter");
  save_map_as(s.ps);
  EXPECT_TRUE(s.con.script_empty());
  EXPECT_EQ(file_bytes(s.tmp.path() / "X.MAP"), s.edited_bytes(9));
  EXPECT_FALSE(s.ps.doc.has_unsaved_changes());
}

// ---- save question ----

TEST(SaveQuestion, BoxAndText) {
  Bench b;
  b.edit_ceilingz(9);
  b.keys("Esc \"x\" F3");  // none of them answers
  EXPECT_THROW(ask_save_current(b.ps), ScriptExhausted);
  EXPECT_EQ(cells(b.con, 11, 12, 57), "\xC9" + std::string(55, '\xCD') + "\xBB");
  EXPECT_EQ(b.con.cell_attr(11, 12), attr(10, 4));
  // Thirteen blanks and 26 characters fill the 39 cells, so the S stands in column 15 + 13 = 28,
  // where the colour is checked next.
  EXPECT_EQ(cells(b.con, 13, 15, 39), "             Save Current File ?  (Y/N)");
  EXPECT_EQ(b.con.cell_attr(13, 28), attr(14, 4));
  EXPECT_EQ(file_bytes(b.path), b.original);
}

struct QuestionCase {
  const char* keys;
  bool saved;
};

// Y does not save by itself but opens the save dialog, where Enter accepts the proposed path. Esc
// there ends the matter with nothing saved and no second question, unlike Esc after a failed save.
// N leaves the edits in the document, still counted as unsaved.
TEST(SaveQuestion, OnlyYesOrNoAnswers) {
  const QuestionCase cases[] = {
      {"\"n\"", false},      {"Esc \"N\"", false},
      {"\"y\" Esc", false},  {"\"q\" Enter \"Y\" Enter", true},
      {"\"y\" Enter", true},
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Bench b;
    b.edit_ceilingz(9);
    const ScreenGrid before = b.con.grid();
    b.keys(c.keys);
    ask_save_current(b.ps);
    EXPECT_TRUE(b.con.script_empty());
    EXPECT_EQ(file_bytes(b.path), c.saved ? b.edited_bytes(9) : b.original);
    EXPECT_EQ(b.ps.doc.has_unsaved_changes(), !c.saved);
    // Row 2 shows the path again after a save; the rest of the screen is as it was.
    EXPECT_TRUE(b.con.grid() == before) << b.con.dump_text();
  }
}

TEST(SaveQuestion, AskedAgainAfterAFailedSave) {
  Bench b;
  b.edit_ceilingz(9);
  // Y opens the dialog, the name is changed to one in a directory that does not exist, Enter
  // fails, and Esc closes the dialog. The trailing blank lets the answer to the repeated question
  // be appended.
  const std::string failing =
      "\"y\" " + backspaces(std::string("EDIT.MAP").size()) + "\"nodir/X.MAP\" Enter Esc ";
  b.keys(failing);
  EXPECT_THROW(ask_save_current(b.ps), ScriptExhausted);
  EXPECT_EQ(cells(b.con, 13, 15, 39), "             Save Current File ?  (Y/N)");
  EXPECT_TRUE(b.ps.doc.has_unsaved_changes());

  Bench s;
  s.edit_ceilingz(9);
  // A plain Enter is enough the second time, since the failed name was not kept as the map's path
  // and the dialog proposes the old one again.
  s.keys(failing + "\"y\" Enter");
  ask_save_current(s.ps);
  EXPECT_EQ(file_bytes(s.path), s.edited_bytes(9));
  EXPECT_FALSE(s.ps.doc.has_unsaved_changes());

  Bench n;
  n.edit_ceilingz(9);
  n.keys(failing + "\"n\"");
  ask_save_current(n.ps);
  EXPECT_EQ(file_bytes(n.path), n.original);
  EXPECT_TRUE(n.ps.doc.has_unsaved_changes());
}

}  // namespace
}  // namespace quarrix
