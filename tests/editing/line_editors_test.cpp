/*
 * Runs the one-line editors edit_number, edit_bit_pattern and edit_text on an in-memory console
 * and checks what they leave on screen and in the EditorVariables they work on. Keys are queued as
 * a script before the call. A script with a closing key lets the editor return; one that runs dry
 * makes it throw ScriptExhausted, which freezes the screen in mid-edit so that cursor, caret and
 * legend can be checked. The variables outlive both endings, so a test either sets its inputs
 * again or builds on what the last call left.
 */
#include "line_editors/line_editors.h"

#include <gtest/gtest.h>

#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "support/locale_guard.h"
#include "support/screen_checks.h"

namespace quarrix {
namespace {

class LineEditor : public ::testing::Test {
 protected:
  void keys(const std::string& script) { con.queue_script(parse_key_script(script)); }

  // Declared before con, which is built on it and so must be destroyed first.
  MemoryBackend backend;
  TextConsole con{backend, true};
  EditorVariables e;
};

// ---- number editor ----

constexpr EditorExit k_enter = EditorExit::enter, k_esc = EditorExit::esc,
                     k_space = EditorExit::space;

// The value, exit code and field are those after the editor has returned. The field has one place
// for the sign, then the digits, then one spare place, so a full width of 6 fills the middle six
// of eight columns.
struct NumberCase {
  int width;
  float initial;
  const char* keys;
  float value;
  EditorExit exit_code;
  const char* field;  // width + 2 columns at the editor's place after the end
};

// A digit beyond the width is dropped, and the sign takes no part of the width: -99 in width 3
// accepts one more 9. Left deletes the last digit just as Backspace does. Minus flips the sign of
// a value other than 0 and does nothing on 0, so "-5" gives 5. Deleting down to 0 also loses the
// sign: -53, -5, 0, then 7 gives 7.
constexpr NumberCase k_number_cases[] = {
    {6, 0, "\"1234567\" Enter", 123456, k_enter, " 123456 "},
    {6, 0, "\"1234567\" Backspace Enter", 12345, k_enter, " 12345  "},
    {6, 0, "\"1234567\" Backspace Del Enter", 0, k_enter, " 0      "},
    {6, 0, "\"123\" Left Enter", 12, k_enter, " 12     "},
    {6, 0, "\"5--\" Enter", 5, k_enter, " 5      "},
    {6, 0, "\"-5\" Enter", 5, k_enter, " 5      "},
    {6, 0, "\"5-\" Enter", -5, k_enter, "-5      "},
    {6, 0, "\"5-3\" Backspace Backspace \"7\" Enter", 7, k_enter, " 7      "},
    {6, -12, "\"3\" Enter", -123, k_enter, "-123    "},
    {3, -99, "\"99\" Enter", -999, k_enter, "-999 "},
    {5, 42, "\"a\" Home Tab Up Enter", 42, k_enter, " 42    "},
    {5, 42, "\"7\" Space", 427, k_space, " 427   "},
    {6, 0, "\"12\" Esc", 0, k_esc, " 0      "},
};

TEST_F(LineEditor, NumberEditorKeys) {
  for (const NumberCase& c : k_number_cases) {
    SCOPED_TRACE(std::string("keys ") + c.keys + " width " + std::to_string(c.width));
    con.set_colours(15, 3);
    con.blank(7, 43, 10);
    e.row = 7;
    e.column = 43;
    // Needed on each pass, since Esc leaves the width at 0 and the rows share one set of
    // variables.
    e.width = c.width;
    e.value = c.initial;
    keys(c.keys);
    edit_number(con, e);
    // A key left over would mean that the editor ended too early, and it would leak into the next
    // row.
    EXPECT_TRUE(con.script_empty());
    EXPECT_EQ(e.value, c.value);
    EXPECT_EQ(e.exit_code, c.exit_code);
    EXPECT_EQ(e.width, c.exit_code == k_esc ? 0 : c.width);
    const std::string field = c.field;
    EXPECT_EQ(cells(con, 7, 43, static_cast<int>(field.size())), field);
    // The finished field is back in the colours set before the call; during editing the digits are
    // 10 on 3.
    EXPECT_EQ(con.cell_attr(7, 43), attr(15, 3));
  }
}

TEST_F(LineEditor, NumberEditorDrawsCursorWhileEditingAndLegendUntilNextKey) {
  e.row = 8;
  e.column = 57;
  e.width = 6;
  e.value = 0;
  keys("\"12\" F2");
  // With no Enter in the script the wait after F2 throws, and the half-typed field and the legend
  // stay on screen.
  EXPECT_THROW(edit_number(con, e), ScriptExhausted);
  EXPECT_EQ(cells(con, 8, 57, 8), " 12_    ");
  EXPECT_EQ(con.cell_attr(8, 58), attr(10, 3));
  const std::string legend = "0 1 2 3 4 5 6 7 8 9  -  \x1B  SPACE  DEL  BCKSPC  ENTER  ESC  Q  F2";
  // Legends are centred on 80 columns: this one has 64 characters, so it starts at column 8.
  const int col = (80 - static_cast<int>(legend.size())) / 2;
  EXPECT_EQ(cells(con, 24, col, static_cast<int>(legend.size())), legend);
  EXPECT_EQ(con.cell_attr(24, col), attr(14, 0));

  // A second call whose first key is Enter must take the old legend off row 24.
  keys("Enter");
  edit_number(con, e);
  EXPECT_EQ(con.row_text(24), "");
}

// ---- bit pattern editor ----

const std::string k_dc(1, '\xF9');

// The pattern is written with bit 15 leftmost, so bit n is character 15 - n. The cursor is the bit
// number at the end, or -1 after Esc.
struct BitCase {
  int three_state;
  const char* initial;
  const char* keys;
  std::string pattern;
  int cursor;
};

// Typing a digit leaves the cursor where it is; Left and Backspace move it one bit up, and Right
// from bit 0 wraps to 15. Space flips a bit, and with three states it goes round from the third
// state to 0, to 1 and back. Del fills the pattern with zeros, or with the third state where there
// is one, and "." counts as a key only there. Tab ends the editor as Enter does. Esc keeps the
// edits in the string and reports itself through the cursor.
const BitCase k_bit_cases[] = {
    {0, "", "Enter", "0000000000000000", 0},
    {0, "0101", "Enter", "0000000000000000", 0},  // wrong length repaired
    {0, "", "\"1\" Left \"1\" Enter", "0000000000000011", 1},
    {0, "", "Right \"1\" Enter", "1000000000000000", 15},
    {0, "", "Right Left Enter", "0000000000000000", 0},
    {0, "", "Backspace Backspace \"1\" Enter", "0000000000000100", 2},
    {0, "1111000011110000", "Space Left Space Enter", "1111000011110011", 1},
    {0, "1111000011110000", "\".\" Enter", "1111000011110000", 0},
    {0, "1111000011110000", "Del Enter", "0000000000000000", 0},
    {0, "", "\"1\" Tab", "0000000000000001", 0},
    {0, "", "\"1\" Left Esc", "0000000000000001", -1},
    {1, "0000000000000000", "\".\" Enter", "000000000000000" + k_dc, 0},
    {1, "0000000000000000", "Del Enter", std::string(16, '\xF9'), 0},
    {1, "0000000000000000", "Del Space Enter", std::string(15, '\xF9') + "0", 0},
    {1, "0000000000000000", "Del Space Space Enter", std::string(15, '\xF9') + "1", 0},
    {1, "0000000000000000", "Del Space Space Space Enter", std::string(16, '\xF9'), 0},
};

TEST_F(LineEditor, BitPatternEditorKeys) {
  for (const BitCase& c : k_bit_cases) {
    SCOPED_TRACE(std::string("keys ") + c.keys + " three-state " + std::to_string(c.three_state) +
                 " from \"" + c.initial + "\"");
    e.row = 9;
    e.column = 44;
    e.field_foreground = 10;
    e.field_background = 3;
    e.three_state = c.three_state;
    e.bit_pattern = c.initial;
    // A leftover position must not matter: a call starts at bit 0, as the rows with nothing but
    // Enter show by ending at 0.
    e.bit_cursor = 7;
    keys(c.keys);
    edit_bit_pattern(con, e);
    EXPECT_TRUE(con.script_empty());
    EXPECT_EQ(e.bit_pattern, c.pattern);
    EXPECT_EQ(e.bit_cursor, c.cursor);
    // Either way the caret row is gone; Esc also blanks the pattern.
    EXPECT_EQ(cells(con, 10, 44, 17), std::string(17, ' '));
    EXPECT_EQ(cells(con, 9, 44, 16), c.cursor < 0 ? std::string(16, ' ') : c.pattern);
  }
}

TEST_F(LineEditor, BitPatternCaretFollowsTheCursorAndWraps) {
  e.row = 9;
  e.column = 44;
  e.field_foreground = 10;
  e.field_background = 3;
  e.bit_pattern = "";
  EXPECT_THROW(edit_bit_pattern(con, e), ScriptExhausted);
  // The sixteen digits take columns 44 to 59, so bit n stands at column 59 - n. The caret line
  // needs a seventeenth column because the bit number follows the caret: at bit 0 the "0" falls in
  // column 60.
  EXPECT_EQ(cells(con, 10, 44, 17), std::string(15, ' ') + "^0");
  EXPECT_EQ(con.cell_attr(9, 59), attr(10, 4));  // the digit under the cursor
  EXPECT_EQ(con.cell_attr(9, 58), attr(10, 3));

  keys("Left");
  EXPECT_THROW(edit_bit_pattern(con, e), ScriptExhausted);
  EXPECT_EQ(cells(con, 10, 44, 17), std::string(14, ' ') + "^1 ");
  EXPECT_EQ(con.cell_attr(9, 58), attr(10, 4));

  keys("Right");  // a fresh call starts at bit 0, so Right wraps to 15
  EXPECT_THROW(edit_bit_pattern(con, e), ScriptExhausted);
  EXPECT_EQ(cells(con, 10, 44, 17), "^15" + std::string(14, ' '));
  EXPECT_EQ(con.cell_attr(9, 44), attr(10, 4));
}

// ---- text editor ----

const std::string k_thirty = "abcdefghijklmnoprstuvwxyz01234";  // no q: q quits

// The cursor counts characters from 1, and 0 asks for the place after the last one. With "abc" and
// cursor 2, a typed x goes in before the b.
struct TextCase {
  const char* initial;
  int cursor;
  const char* keys;
  const char* text;
  EditorExit exit_code;
};

// Spaces at both ends are trimmed on return, inner ones stay. Ins puts a blank at the cursor
// without moving it, so in "abc" with the cursor on b, Ins and then x give "ax bc". Deleting or
// moving past either end does nothing. Esc keeps the typed text, so a caller has to look at the
// exit code.
constexpr TextCase k_text_cases[] = {
    {"", 0, "Space \"abc\" Space Enter", "abc", k_enter},
    {"  x y  ", 0, "Enter", "x y", k_enter},
    {"abd", 0, "Left \"c\" Enter", "abcd", k_enter},
    {"abd", 0, "Home \"z\" Enter", "zabd", k_enter},
    {"abc", 0, "Home Del Enter", "bc", k_enter},
    {"abc", 0, "Del Right Enter", "abc", k_enter},
    {"abc", 0, "Home Backspace Left Enter", "abc", k_enter},
    {"abc", 0, "Left Left Ins \"x\" Enter", "ax bc", k_enter},
    {"abc", 0, "Left Backspace End \"d\" Enter", "acd", k_enter},
    {"abc", 2, "\"x\" Enter", "axbc", k_enter},
    {"abc", 0, "Tab \"!\" Enter", "abc!", k_enter},
    {"abc", 0, "\"de\" Esc", "abcde", k_esc},
};

TEST_F(LineEditor, TextEditorKeys) {
  for (const TextCase& c : k_text_cases) {
    SCOPED_TRACE(std::string("keys ") + c.keys + " on \"" + c.initial + "\"");
    e.row = 15;
    e.column = 45;
    e.width = 21;
    e.edit_text = c.initial;
    e.text_cursor = c.cursor;
    keys(c.keys);
    edit_text(con, e);
    EXPECT_TRUE(con.script_empty());
    EXPECT_EQ(e.edit_text, c.text);
    EXPECT_EQ(e.exit_code, c.exit_code);
    if (c.exit_code == k_esc) {
      EXPECT_EQ(cells(con, 15, 45, 21), std::string(21, ' '));
    }
  }
}

TEST_F(LineEditor, TextEditorWindowScrollsWithTheCursor) {
  e.row = 21;
  e.column = 45;
  e.width = 21;
  e.edit_text = k_thirty;
  e.text_cursor = 0;
  EXPECT_THROW(edit_text(con, e), ScriptExhausted);
  // The cursor stands at 31, one past the thirty characters, and must fit in the 21 columns, so
  // the window starts at character 11. The 22nd cell checks that nothing is drawn beyond the
  // window.
  EXPECT_EQ(cells(con, 21, 45, 22), k_thirty.substr(10) + "_ ");
  EXPECT_EQ(con.cell_attr(21, 45), attr(10, 3));
  EXPECT_EQ(e.text_cursor, 31);

  // Home: the start again, the first character under the "_".
  keys("Home");
  EXPECT_THROW(edit_text(con, e), ScriptExhausted);
  EXPECT_EQ(cells(con, 21, 45, 22), "_" + k_thirty.substr(1, 20) + " ");

  // Eighteen Backspaces bring the cursor near the window's left edge: it jumps back.
  std::string script;
  // Seventeen are sent first: 31 - 17 puts the cursor at 14, the window's fourth column, and the
  // window still starts at 11. The eighteenth follows in a call of its own and brings the jump.
  for (int i = 0; i < 17; ++i)
    script += "Backspace ";
  keys(script);
  // Home left the cursor at 1, so the end has to be asked for again.
  e.text_cursor = 0;
  EXPECT_THROW(edit_text(con, e), ScriptExhausted);
  EXPECT_EQ(e.first_visible, 11);
  EXPECT_EQ(cells(con, 21, 45, 5), "klm_ ");
  keys("Backspace");
  EXPECT_THROW(edit_text(con, e), ScriptExhausted);
  EXPECT_EQ(e.first_visible, 1);
  EXPECT_EQ(cells(con, 21, 45, 22), k_thirty.substr(0, 12) + "_" + std::string(9, ' '));
}

TEST_F(LineEditor, TextEditorLeftPullsTheWindowBack) {
  e.row = 21;
  e.column = 45;
  e.width = 21;
  e.edit_text = k_thirty;
  e.text_cursor = 0;
  std::string script;
  // From 31, twenty steps reach character 11, the first one visible, and the next goes past it.
  // The window then follows by a single character, without the jump that Backspace makes.
  for (int i = 0; i < 21; ++i)
    script += "Left ";
  keys(script);
  EXPECT_THROW(edit_text(con, e), ScriptExhausted);
  EXPECT_EQ(e.text_cursor, 10);
  EXPECT_EQ(e.first_visible, 10);
  EXPECT_EQ(cells(con, 21, 45, 3), "_kl");
}

TEST_F(LineEditor, QEndsEveryEditorForItsCallerToQuit) {
  e.row = 7;
  e.column = 43;
  e.width = 6;
  // The editor ends at the Q, reading no further key; its caller quits.
  const auto ends_at_q = [this](const char* q) {
    EXPECT_EQ(e.exit_code, EditorExit::quit) << q;
    EXPECT_TRUE(con.wait_key().is(key::enter)) << q << ": the key after Q is left unread";
    EXPECT_TRUE(con.script_empty()) << q;
    // Overwritten so that the next editor has to report quit itself.
    e.exit_code = EditorExit::enter;
  };
  for (const char* q : {"\"q\"", "\"Q\""}) {
    keys(std::string("\"1\" ") + q + " Enter");
    edit_number(con, e);
    ends_at_q(q);
    keys(std::string("\"1\" ") + q + " Enter");
    edit_bit_pattern(con, e);
    ends_at_q(q);
    e.edit_text = "abc";
    e.text_cursor = 0;
    keys(std::string("\"1\" ") + q + " Enter");
    edit_text(con, e);
    ends_at_q(q);
    EXPECT_EQ(e.edit_text, "abc1");
  }
}

// In a path (the save dialog) Q and q are letters: they are typed, the legend does not
// list Q, and Esc still cancels; a key already read is acted on first.
TEST_F(LineEditor, TextEditorInAPathTypesQ) {
  const auto legend_with = [](const char* q) {
    return std::string(
               "(ascii 33 to 127)  home end  \x1B \x1A  SPACE  INS  DEL  BCKSPC  ENTER  ESC  ") +
           q + "F2";
  };
  for (const bool path : {true, false}) {
    SCOPED_TRACE(path ? "path" : "formula");
    e.row = 13;
    e.column = 35;
    e.width = 31;
    e.edit_text = "/maps/";
    e.text_cursor = 0;
    TextEditing how;
    how.q_is_letter = path;
    keys("F2");
    EXPECT_THROW(edit_text(con, e, how), ScriptExhausted);
    const std::string legend = legend_with(path ? "" : "Q  ");
    const int length = static_cast<int>(legend.size());
    EXPECT_EQ(cells(con, 24, (80 - length) / 2, length), legend);
    // The formula round stops here, because the q below would end the editor.
    if (!path)
      continue;
    how.first_key = ordinary_key('q');
    keys("\"uake/SQUARE.MAP\" Enter");
    edit_text(con, e, how);
    EXPECT_EQ(e.edit_text, "/maps/quake/SQUARE.MAP");
    EXPECT_EQ(e.exit_code, k_enter);
    keys("\"Q\" Esc");
    edit_text(con, e, how);
    EXPECT_EQ(e.exit_code, k_esc);
    EXPECT_TRUE(con.script_empty());
  }
}

// A path is text of the host's encoding: each character is one glyph and one step of
// the cursor, Backspace takes a whole character, and a typed é goes in as the locale
// writes it; a byte the locale cannot decode stays itself. A formula stays one byte per
// character of code page 437.
TEST_F(LineEditor, TextEditorInAPathGoesByWholeCharacters) {
  // Held for the whole test, since host text is decoded and typed characters are encoded by the
  // locale in force.
  const LocaleGuard utf8("C.UTF-8");
  struct Row {
    const char* text;
    const char* keys;
    const char* result;
    const char* shown;  // the window afterwards
  };
  // The shown column is in code page 437, with "_" covering the character at the cursor. In the
  // first row four Lefts from the end reach the ".", and one Backspace then removes both bytes of
  // the é before it.
  const Row rows[] = {
      {"/m/N\xC3\xA4me \xC3\xA9.MAP", "Left Left Left Left Backspace Enter", "/m/N\xC3\xA4me .MAP",
       "/m/N\x84me _MAP "},
      {"/m/N\xC3\xA4me", "Left Left Backspace Backspace \"\x82\" Enter", "/m/\xC3\xA9me",
       "/m/\x82_e "},
      {"/m/N\xC3\xA4me", "Home Right Right Right Right Del Enter", "/m/Nme", "/m/N_e "},
      {"/m/caf\xE9.MAP", "End Backspace Backspace Backspace Backspace \"X\" Enter", "/m/caf\xE9X",
       "/m/caf?X_ "},
      {"/m/caf\xE9.MAP", "Left Left Left Left Backspace Enter", "/m/caf.MAP", "/m/caf_MAP "},
      // A character the code page lacks is typed as the locale writes it, shown as "?".
      {"/m/N", "U+0142 U+1F600 \"a\" Enter",
       "/m/N\xC5\x82\xF0\x9F\x98\x80"
       "a",
       "/m/N??a_ "},
      {"/m/N\xC5\x82", "Backspace \"a\" Enter", "/m/Na", "/m/Na_ "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " " + row.keys);
    e.row = 13;
    e.column = 35;
    e.width = 31;
    e.edit_text = row.text;
    e.text_cursor = 0;
    TextEditing how;
    how.q_is_letter = true;
    how.host_text = true;
    // The last drawing before Enter, then Enter itself.
    keys(std::string(row.keys).substr(0, std::string(row.keys).size() - 6));
    EXPECT_THROW(edit_text(con, e, how), ScriptExhausted);
    const std::string shown = row.shown;
    EXPECT_EQ(cells(con, 13, 35, static_cast<int>(shown.size())), shown);
    keys("Enter");
    edit_text(con, e, how);
    EXPECT_EQ(e.edit_text, row.result);
  }
  // In a formula the same bytes are characters of code page 437 each.
  e.edit_text = "N\xC3\xA4";
  e.text_cursor = 0;
  keys("Backspace Enter");
  edit_text(con, e);
  EXPECT_EQ(e.edit_text, "N\xC3");
  // and a character without a byte of the code page is no character of a formula.
  e.edit_text = "a";
  e.text_cursor = 0;
  keys("U+0142 Enter");
  edit_text(con, e);
  EXPECT_EQ(e.edit_text, "a");
}

}  // namespace
}  // namespace quarrix
