/*
 * Drives the value editor with scripted key presses on an in-memory console and checks what it
 * stores and draws. Each test builds a Bench, which writes a small map, makes a working copy and
 * shows one object with a field highlighted, then runs edit_field or, for a search hit,
 * edit_field_for_hit. A script that ends before the edit does raises ScriptExhausted, and many
 * tests use this on purpose to stop the editor in mid-edit and look at the screen. Stored results
 * are read back from the working copy, while rows 19 to 24 of the screen show the prompt, messages
 * and legends.
 */
#include "editing/value_editor.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "evaluator/number_text.h"
#include "shell/browser.h"
#include "shell/shell_screens.h"
#include "support/failing_writes.h"
#include "support/map_builder.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

// Field numbers of the catalogue used below.
constexpr int k_ceilingz = 3, k_ceilshade = 9, k_lotag = 21;                // sector
// The number serves directly as the index into ObjectFields. The cases below rely on the widths
// too: cstat is two signed bytes, picnum two unsigned ones, shade one signed byte and pal one
// unsigned byte.
constexpr int k_x = 1, k_cstat = 6, k_picnum = 7, k_shade = 9, k_pal = 10;  // wall

// An open map with a working copy, the browser showing one object with its field
// highlighted, as Enter in the browser finds it.
class Bench {
 public:
  // The values are picked for the cases: 100000 does not fit in sixteen bits, -1 gives a row of
  // ones, and 5 is a short number that typed digits can extend. Fields not set here, such as
  // ceilingz and picnum, are expected to start at 0. The working copy has to be made after the map
  // is opened, and stored() reads from that copy.
  Bench() {
    MapBuilder m(1, 2, 1);
    m.set(ObjectType::sector, 0, k_lotag, 5);
    m.set(ObjectType::wall, 0, k_x, 100000)
        .set(ObjectType::wall, 0, k_cstat, -1)
        .set(ObjectType::wall, 0, k_shade, -1)
        .set(ObjectType::wall, 0, k_pal, 5);
    path = (tmp.path() / "EDIT.MAP").string();
    m.write(path);
    ps.doc.open_map(path);
    ps.doc.make_working_copy();
  }

  // The position in ps must be complete before show_object and highlight_field run, since they get
  // nothing but ps. The object is number 0 in each test.
  void show(ObjectType type, int field) {
    ps.current_type = type;
    ps.current_object = 0;
    ps.current_field = field;
    ps.field_select_on = true;
    show_object(ps);
    highlight_field(ps);
  }
  void keys(const std::string& script) { con.queue_script(parse_key_script(script)); }

  // Reads the object afresh from the working copy into a local buffer, so a value that reached
  // ps.object_fields but not the copy is not taken for a stored one.
  std::int32_t stored(ObjectType type, int field) {
    ObjectFields f{};
    quarrix::read_object(ps.doc.working_copy(), ps.doc.map_header, type, 0, f);
    return f[static_cast<std::size_t>(field)];
  }

  // Every later write of the working copy fails: the same file, open for reading only.
  void make_writes_fail() { ASSERT_TRUE(make_working_copy_writes_fail(ps.doc)); }

  // The order of these members matters: con is built from backend and ps from con, and members are
  // constructed in the order they are declared. Destruction runs backwards, so the temporary
  // folder goes last, after ps and its open document.
  TempDir tmp;
  std::string path;
  MemoryBackend backend;
  TextConsole con{backend, true};
  ProgramState ps{con, shell_screens()};
};

// Sixteen digits can show -65535 to 65535. A negative number n appears as 65536 + n, so -2 becomes
// 65534, sixteen ones less the last, and -65535 becomes 1. One step beyond either end gives
// asterisks.
TEST(BitText, SixteenDigitsTwosComplementOrAsterisks) {
  EXPECT_EQ(bit_text(0), "0000000000000000");
  EXPECT_EQ(bit_text(5), "0000000000000101");
  EXPECT_EQ(bit_text(65535), "1111111111111111");
  EXPECT_EQ(bit_text(-1), "1111111111111111");
  EXPECT_EQ(bit_text(-2), "1111111111111110");
  EXPECT_EQ(bit_text(-65535), "0000000000000001");
  EXPECT_EQ(bit_text(65536), "****************");
  EXPECT_EQ(bit_text(-65536), "****************");
  // Reading back is unsigned: the outer two ones give 32768 + 1 = 32769, and sixteen ones give
  // 65535, not -1. That is why the round trip below uses no negative numbers.
  EXPECT_EQ(value_of_bit_text("1000000000000001"), 32769);
  EXPECT_EQ(value_of_bit_text("1111111111111111"), 65535);
  for (std::int64_t v : {0, 1, 255, 4096, 65535})
    EXPECT_EQ(value_of_bit_text(bit_text(v)), v) << v;
}

// A width of w bytes spans 0 to 2^(8w) - 1 unsigned, or -2^(8w-1) to 2^(8w-1) - 1 signed. The
// limits are held in 64 bits because 4294967295 does not fit in a signed 32-bit number.
TEST(FieldRange, EveryWidthAndSignedness) {
  struct Row {
    int width;
    bool is_signed;
    std::int64_t lowest, highest;
  };
  const Row rows[] = {{1, false, 0, 255},          {1, true, -128, 127},
                      {2, false, 0, 65535},        {2, true, -32768, 32767},
                      {4, false, 0, 4294967295LL}, {4, true, -2147483648LL, 2147483647LL}};
  for (const Row& r : rows) {
    const FieldRange range = field_range(r.width, r.is_signed);
    EXPECT_EQ(range.lowest, r.lowest) << r.width << (r.is_signed ? " signed" : " unsigned");
    EXPECT_EQ(range.highest, r.highest) << r.width << (r.is_signed ? " signed" : " unsigned");
  }
}

// In keys, quoted text is typed character by character and bare words are named keys. stored is
// the value expected after the edit, and changed tells whether the document must then have unsaved
// changes; where it is false, stored must also be the value from before.
struct EditCase {
  const char* what;
  ObjectType type;
  int field;
  const char* keys;
  std::int64_t stored;
  bool changed;
};

// In binary editing a typed digit sets the bit under the caret and leaves the caret there, so
// eight ones need seven Lefts between them. Bits act on the two's complement of the field's own
// width. Setting bit 7 of 5 in a signed byte gives 10000101, which is -123. In four bytes -16384
// is FFFFC000 in hexadecimal; clearing bit 15 gives FFFF4000, which is -49152, because the sixteen
// upper bits that are not shown stay set. In decimal editing a refused value remains and can be
// corrected: 65536 loses its last digit to Left and goes in as 6553.
const EditCase k_edit_cases[] = {
    {"picnum takes 65535", ObjectType::wall, k_picnum, "Del \"65535\" Enter", 65535, true},
    {"picnum refuses 65536, then takes 6553", ObjectType::wall, k_picnum,
     "Del \"65536\" Enter Left Enter", 6553, true},
    {"digits append to the present 5", ObjectType::sector, k_lotag, "\"3\" Enter", 53, true},
    {"minus after digits, digits extend it", ObjectType::sector, k_ceilingz, "\"123-4\" Enter",
     -1234, true},
    {"Left drops the last digit", ObjectType::sector, k_ceilingz, "\"123-4\" Left Enter", -123,
     true},
    {"eight digits at most", ObjectType::sector, k_ceilingz, "\"123456789\" Enter", 12345678, true},
    {"minus twice", ObjectType::sector, k_ceilingz, "\"12--\" Enter", 12, true},
    {"P and the arrows only redraw", ObjectType::sector, k_ceilingz,
     "\"5P\" Up Down Right \"6\" Enter", 56, true},
    {"shade 200 refused, Esc keeps -1", ObjectType::wall, k_shade, "Backspace \"200\" Enter Esc",
     -1, false},
    {"Esc stores nothing", ObjectType::sector, k_ceilingz, "\"77\" Esc", 0, false},
    {"Enter on the present value", ObjectType::sector, k_lotag, "Enter", 5, false},
    {"bits: sixteen ones less bit 0 is -2", ObjectType::wall, k_cstat, "Tab \"0\" Enter", -2, true},
    {"bits: eight ones in one signed byte", ObjectType::sector, k_ceilshade,
     "Tab \"1\" Left \"1\" Left \"1\" Left \"1\" Left \"1\" Left \"1\" Left \"1\" Left \"1\" Enter",
     -1, true},
    {"bits: Right from bit 0 wraps to bit 15", ObjectType::wall, k_picnum, "Tab Right \"1\" Enter",
     32768, true},
    {"bits: Left from bit 15 wraps to bit 0", ObjectType::wall, k_picnum,
     "Tab Right Left \"1\" Enter", 1, true},
    {"bits: Space toggles", ObjectType::wall, k_picnum, "Tab Space Space Space Enter", 1, true},
    {"bits: minus", ObjectType::sector, k_ceilingz, "\"5\" Tab \"-\" Enter", -5, true},
    {"bits: Backspace, Tab back to decimal", ObjectType::sector, k_ceilingz,
     "\"5\" Tab Backspace Tab \"7\" Enter", 7, true},
    {"bits: out of range goes on in decimal", ObjectType::wall, k_shade,
     "Tab Right \"0\" Enter Del \"9\" Enter", 9, true},
    {"Tab clears a value of more than 16 bits", ObjectType::wall, k_x, "Tab Tab \"12\" Enter", 12,
     true},
    // The bits are those of the field's own two's complement: the sign follows the
    // field's top bit, and bits beyond the sixteen shown keep their values.
    {"bits: a signed byte of -1 less bit 0 is -2", ObjectType::wall, k_shade, "Tab \"0\" Enter", -2,
     true},
    {"bits: Space on a signed byte of -1", ObjectType::wall, k_shade, "Tab Space Enter", -2, true},
    {"bits: a signed byte less its top bit", ObjectType::wall, k_shade,
     "Tab Left Left Left Left Left Left Left \"0\" Enter", 127, true},
    {"bits: the top bit of a signed byte is its sign", ObjectType::sector, k_ceilshade,
     "\"5\" Tab Left Left Left Left Left Left Left \"1\" Enter", -123, true},
    {"bits: bit 8 of a signed byte is beyond it", ObjectType::wall, k_shade,
     "Tab Left Left Left Left Left Left Left Left \"0\" Enter Esc", -1, false},
    {"bits: bit 8 of an unsigned byte is beyond it", ObjectType::wall, k_pal,
     "Tab Left Left Left Left Left Left Left Left \"1\" Enter Esc", 5, false},
    {"bits: four bytes of -16384 and bit 0", ObjectType::sector, k_ceilingz,
     "\"16384-\" Tab \"1\" Enter", -16383, true},
    {"bits: four bytes of -16384 less bit 15", ObjectType::sector, k_ceilingz,
     "\"16384-\" Tab Right \"0\" Enter", -49152, true},
    {"bits: four bytes of -1 less bit 3", ObjectType::sector, k_ceilingz,
     "\"1-\" Tab Left Left Left \"0\" Enter", -9, true},
    {"bits: bit 15 of four bytes is no sign", ObjectType::sector, k_ceilingz,
     "Tab Right \"1\" Enter", 32768, true},
    {"bits: two signed bytes of 5 and bit 15", ObjectType::wall, k_cstat,
     "Del \"5\" Tab Right \"1\" Enter", -32763, true},
};

// Runs each row on a fresh Bench, so no value or unsaved change carries over from one row to the
// next.
TEST(ValueEditor, KeysBuildAndCommitTheValue) {
  for (const EditCase& c : k_edit_cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.keys);
    Bench b;
    b.show(c.type, c.field);
    // Taken before the keys are played, since a committed edit overwrites the value in the working
    // copy.
    const std::int32_t before = b.stored(c.type, c.field);
    b.keys(c.keys);
    EXPECT_EQ(edit_field(b.ps), EditOutcome::back_to_browser);
    // An empty script proves that the edit ended on its last key. In the rows with a refused value
    // it shows that the first Enter did not end the edit.
    EXPECT_TRUE(b.con.script_empty());
    EXPECT_EQ(b.stored(c.type, c.field), c.stored);
    // The copy in memory has to follow the file, because the browser goes on working with
    // ps.object_fields after the edit.
    EXPECT_EQ(b.ps.object_fields[static_cast<std::size_t>(c.field)], c.stored);
    EXPECT_EQ(b.ps.doc.has_unsaved_changes(), c.changed);
    // Checks the table as well as the editor: a row marked as unchanged must list the value the
    // Bench began with.
    if (!c.changed) {
      EXPECT_EQ(before, c.stored);
    }
    // On its way back to the browser the editor clears its two prompt rows.
    EXPECT_EQ(b.con.row_text(19), "");
    EXPECT_EQ(b.con.row_text(20), "");
    // The browser shows the stored value.
    const std::string shown = screen_number(static_cast<double>(c.stored));
    // The comparison covers exactly as many cells as the number has characters, starting at the
    // value's own column, so whatever follows it in the row does not matter.
    EXPECT_EQ(cells(b.con, field_row(c.field), field_value_column(c.field),
                    static_cast<int>(shown.size())),
              shown);
  }
}

// No keys are queued, so the editor draws its opening screen and stops at the first key it asks
// for.
TEST(ValueEditor, OpensWithPresentAndNewValueAndTheirBits) {
  Bench b;
  b.show(ObjectType::wall, k_shade);
  EXPECT_THROW(edit_field(b.ps), ScriptExhausted);
  EXPECT_EQ(b.con.row_text(19), "   Present Value = -1           in binary = 1111111111111111");
  EXPECT_EQ(b.con.row_text(20), "   New Value     = -1           in binary = 1111111111111111");
  // The columns probed are where the parts of the row begin: the label at 4, the value at 20, the
  // words "in binary" at 33 and the sixteen bits at 45 to 60. Bit n therefore stands in column 60
  // - n.
  EXPECT_EQ(b.con.cell_attr(19, 20), attr(10, 4));
  EXPECT_EQ(b.con.cell_attr(20, 20), attr(7, 0));
  EXPECT_EQ(b.con.cell_attr(19, 4), attr(15, 0));
  EXPECT_EQ(b.con.cell_attr(19, 33), attr(15, 0));
  EXPECT_EQ(b.con.cell_attr(19, 45), attr(7, 0));
}

// lowest and highest are the limits as they appear on the screen, so a number without a minus has
// a blank in the place of the sign.
struct RangeCase {
  int field;
  const char* keys;
  const char* lowest;
  const char* highest;
};

// A signed byte allows -128 to 127, so 200 is refused for shade, and so is -1 with bit 15 cleared,
// because that bit lies beyond the byte. For picnum 65536 is one too many.
TEST(ValueEditor, RangeMessageNamesTheFieldsLimits) {
  const RangeCase cases[] = {
      {k_shade, "Backspace \"200\" Enter", "-128", " 127"},
      {k_picnum, "Del \"65536\" Enter", " 0", " 65535"},
      {k_shade, "Tab Right \"0\" Enter", "-128", " 127"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Bench b;
    b.show(ObjectType::wall, c.field);
    const std::int32_t before = b.stored(ObjectType::wall, c.field);
    b.keys(c.keys);
    // The refusal does not end the edit. The editor asks for another key, the script has run out,
    // and the screen stays as it was with the message on it.
    EXPECT_THROW(edit_field(b.ps), ScriptExhausted);
    EXPECT_EQ(b.con.row_text(21), "   * The largest possible numeric range for this item is:");
    EXPECT_EQ(b.con.row_text(22),
              std::string("     from:  ") + c.lowest + "       to:  " + c.highest);
    EXPECT_EQ(b.con.cell_attr(21, 4), attr(14, 0));
    // The text before the lower limit takes twelve columns, so column 13 is the first cell of the
    // limit itself.
    EXPECT_EQ(b.con.cell_attr(22, 13), attr(7, 0));
    EXPECT_EQ(b.stored(ObjectType::wall, c.field), before);
    EXPECT_FALSE(b.ps.doc.has_unsaved_changes());
    // Editing goes on in decimal, the cursor after the refused value.
    EXPECT_EQ(b.con.cell_attr(20, 20), attr(15, 0));

    // The next key takes the message away.
    Bench next;
    // The same keys are played again on a second Bench with Up added. Up alters nothing in the
    // value, so it is the key press itself that must clear rows 21 and 22.
    next.show(ObjectType::wall, c.field);
    next.keys(std::string(c.keys) + " Up");
    EXPECT_THROW(edit_field(next.ps), ScriptExhausted);
    EXPECT_EQ(next.con.row_text(21), "");
    EXPECT_EQ(next.con.row_text(22), "");
  }
}

// The thirteen cells hold the number, the underscore cursor and blanks up to the end, so remains
// of a longer number would show. Left takes one digit off, which makes -1234 into -123, while
// Backspace clears the whole value to 0. A minus on 0 leaves 0.
TEST(ValueEditor, NewValueRowWhileTyping) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"123-\"", "-123_        "},       {"\"123-4\"", "-1234_       "},
      {"\"123-4\" Left", "-123_        "}, {"\"123-4\" Left Backspace", " 0_          "},
      {"\"-\"", " 0_          "},
  };
  for (const auto& [keys, row20] : cases) {
    SCOPED_TRACE(keys);
    Bench b;
    b.show(ObjectType::sector, k_ceilingz);
    b.keys(keys);
    EXPECT_THROW(edit_field(b.ps), ScriptExhausted);
    EXPECT_EQ(cells(b.con, 20, 20, 13), row20);
  }
}

// 100000 is more than 65535, so the bits of both values appear as asterisks.
TEST(ValueEditor, BinaryEditingOfAWideValue) {
  Bench b;
  b.show(ObjectType::wall, k_x);
  EXPECT_THROW(edit_field(b.ps), ScriptExhausted);
  EXPECT_EQ(cells(b.con, 19, 45, 16), "****************");
  EXPECT_EQ(cells(b.con, 20, 45, 16), "****************");
  // Calling edit_field again begins a new edit from the stored value in decimal mode. Tab then
  // switches to binary and replaces 100000 by 0, since it cannot be shown in sixteen bits.
  b.keys("Tab");
  EXPECT_THROW(edit_field(b.ps), ScriptExhausted);
  EXPECT_EQ(cells(b.con, 20, 20, 13), " 0           ");
  EXPECT_EQ(b.con.cell_attr(20, 21), attr(7, 0));
  EXPECT_EQ(cells(b.con, 20, 45, 16), "0000000000000000");
  // The caret and its bit number stand in row 21 under the chosen bit, here bit 0 in column 60.
  // The highlight covers that one digit, so column 59 keeps the plain attribute.
  EXPECT_EQ(cells(b.con, 21, 60, 3), "^0 ");
  EXPECT_EQ(b.con.cell_attr(20, 60), attr(10, 4));
  EXPECT_EQ(b.con.cell_attr(20, 59), attr(15, 0));
  b.keys("Tab Right");
  EXPECT_THROW(edit_field(b.ps), ScriptExhausted);
  // Right from bit 0 wraps round to bit 15, which stands in column 60 - 15 = 45.
  EXPECT_EQ(cells(b.con, 21, 45, 4), "^15 ");
  EXPECT_EQ(b.con.cell_attr(20, 45), attr(10, 4));
  // Tab set the new value to 0, but nothing was committed, so the field still holds its old
  // number.
  EXPECT_EQ(b.stored(ObjectType::wall, k_x), 100000);
}

// Each mode has its own legend, and the binary one has no P and no F5. Both are centred in 80
// columns with the division rounding down: 71 characters start in column 4 and 61 in column 9. The
// arrow codes are followed by a blank because a hex escape would take in any hex digits that came
// right after it.
TEST(ValueEditor, LegendsOfBothModes) {
  Bench b;
  b.show(ObjectType::sector, k_ceilingz);
  b.keys("F2");
  EXPECT_THROW(edit_field(b.ps), ScriptExhausted);
  const std::string decimal =
      "0123456789  -  \x1B  TAB SPACE  DEL  BCKSPC  ENTER  P  ESC  Q  F1 F2 F3 F5";
  EXPECT_EQ(cells(b.con, 24, (80 - static_cast<int>(decimal.size())) / 2,
                  static_cast<int>(decimal.size())),
            decimal);
  b.keys("Tab F2");
  EXPECT_THROW(edit_field(b.ps), ScriptExhausted);
  const std::string binary = "0 1  -  \x1B \x1A  TAB  SPACE  DEL  BCKSPC  ENTER  ESC  Q  F1 F2 F3";
  EXPECT_EQ(
      cells(b.con, 24, (80 - static_cast<int>(binary.size())) / 2, static_cast<int>(binary.size())),
      binary);
}

// Three runs are needed for each mode. The first gives the screen to compare with, the second
// stops with the help open, and the third closes it again. Without the second, an F1 that did
// nothing would pass the comparison.
TEST(ValueEditor, HelpLeavesTheEditorRowsAsTheyWere) {
  for (const char* mode : {"", "Tab"}) {
    SCOPED_TRACE(mode);
    Bench without_help;
    without_help.show(ObjectType::wall, k_shade);
    without_help.keys(std::string(mode) + " \"1\"");
    EXPECT_THROW(edit_field(without_help.ps), ScriptExhausted);
    Bench b;
    b.show(ObjectType::wall, k_shade);
    b.keys(std::string(mode) + " \"1\" F1");
    EXPECT_THROW(edit_field(b.ps), ScriptExhausted);
    EXPECT_EQ(cells(b.con, 13, 15, 50), "abs int sgn log log2 log10 sin cos tan asn acn atn");
    Bench after_help;
    after_help.show(ObjectType::wall, k_shade);
    after_help.keys(std::string(mode) + " \"1\" F1 Space Esc");  // the help, "More keys"
    // Running out of script shows that the help took the Esc. Had it reached the editor,
    // edit_field would have returned instead.
    EXPECT_THROW(edit_field(after_help.ps), ScriptExhausted);
    // The help box is gone and every cell is back, caret row included.
    EXPECT_TRUE(after_help.con.grid() == without_help.con.grid()) << after_help.con.dump_text();
  }
}

// Colours are compared as well as text because blanks drawn in a colour would leave no trace in
// the text of a row. ASSERT stops at the first wrong cell, so one fault does not report up to 400
// of them.
TEST(ValueEditor, EscLeavesTheObjectAndItsHighlight) {
  Bench b;
  b.show(ObjectType::wall, k_picnum);
  b.keys("\"42\" Esc");
  EXPECT_EQ(edit_field(b.ps), EditOutcome::back_to_browser);
  for (int r = 19; r <= 23; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(b.con.cell_attr(r, c), attr(0, 0)) << r << "," << c;
  EXPECT_EQ(b.con.cell_attr(field_row(k_picnum), field_value_column(k_picnum)), attr(10, 4));
  EXPECT_FALSE(b.ps.doc.has_unsaved_changes());
}

// The 42 typed before F5 is dropped: the caller is told to start the search, and the field keeps
// its 0.
TEST(ValueEditor, F5StartsTheSearchWithoutCommitting) {
  Bench b;
  b.show(ObjectType::sector, k_ceilingz);
  b.keys("\"42\" F5");
  EXPECT_EQ(edit_field(b.ps), EditOutcome::start_search);
  EXPECT_EQ(b.stored(ObjectType::sector, k_ceilingz), 0);
  EXPECT_FALSE(b.ps.doc.has_unsaved_changes());
}

// The Esc belongs to the dialog. If the editor had taken it, the edit would have ended there, with
// "4" and Enter left in the script and 0 in the field.
TEST(ValueEditor, F3OpensTheSaveDialogAndEditingGoesOn) {
  Bench b;
  b.show(ObjectType::sector, k_ceilingz);
  // Esc cancels the dialog; the editor then takes "4" and Enter.
  b.keys("F3 Esc \"4\" Enter");
  EXPECT_EQ(edit_field(b.ps), EditOutcome::back_to_browser);
  EXPECT_TRUE(b.con.script_empty());
  EXPECT_EQ(b.stored(ObjectType::sector, k_ceilingz), 4);
}

// The lower-case letter works too, and in binary editing. The 4 was never committed, so the
// program quits without waiting for another key, and quarrix.tmp must not be left behind in the
// map's folder.
TEST(ValueEditor, QuitsOnQ) {
  Bench b;
  b.show(ObjectType::sector, k_ceilingz);
  b.keys("\"4\" Tab \"q\"");
  EXPECT_THROW(edit_field(b.ps), ProgramQuit);
  EXPECT_FALSE(std::filesystem::exists(b.tmp.path() / "quarrix.tmp"));
}

TEST(ValueEditor, EnterOnTheUnchangedValueWritesNothing) {
  Bench b;
  b.show(ObjectType::sector, k_lotag);
  // An earlier edit: stays as it was.
  b.ps.doc.commit_field(ObjectType::sector, 0, b.ps.object_fields, k_ceilingz, 1234);
  const std::string copy = b.ps.doc.working_copy_path();
  const std::string bytes = file_bytes(copy);
  // A write now would fail and end the program.
  b.make_writes_fail();
  // Backspace clears 53 to 0 and the 5 is typed anew. The value was altered on the way, so what
  // counts is that the final number equals the stored one, not that no key was pressed.
  b.keys("\"3\" Backspace \"5\" Enter");
  EXPECT_EQ(edit_field(b.ps), EditOutcome::back_to_browser);
  EXPECT_TRUE(b.ps.doc.has_unsaved_changes());
  EXPECT_TRUE(b.ps.doc.working_copy().usable());
  EXPECT_EQ(file_bytes(copy), bytes);
}

// The first edit succeeds and leaves unsaved changes, which would normally call for the save
// question on leaving. The second edit then meets the failing write.
TEST(ValueEditor, FailedWriteEndsTheProgramWithoutTheSaveQuestion) {
  Bench b;
  b.show(ObjectType::sector, k_ceilingz);
  b.keys("\"1\" Enter");
  edit_field(b.ps);
  ASSERT_TRUE(b.ps.doc.has_unsaved_changes());
  // The name is fetched while the working copy still exists, as the failure is expected to delete
  // the file.
  const std::string copy = b.ps.doc.working_copy_path();
  b.make_writes_fail();
  b.keys("\"2\" Enter");
  // A save question would wait for a key and run out of script instead.
  EXPECT_THROW(edit_field(b.ps), ProgramFatal);
  EXPECT_EQ(b.con.row_text(22), " *** ERROR - program execution terminated ***");
  EXPECT_FALSE(b.ps.doc.has_unsaved_changes());
  EXPECT_FALSE(std::filesystem::exists(copy));
  // The user's map must still be there. Its size is compared with a fresh map of the same shape,
  // because the fields set by Bench make the contents differ.
  EXPECT_EQ(file_bytes(b.path).size(), MapBuilder(1, 2, 1).bytes().size());
}

// ---- search context ----

constexpr EditMode k_prompt = EditMode::prompt, k_auto = EditMode::automatic;

// proposed has 64 bits because it may lie far outside the field's range. A hit can add to two
// counters: 300 refused and then replaced by 200 counts once as out of range and once as changed.
// A last_key of Key{} means that no key was taken.
struct HitCase {
  const char* what;
  EditMode mode;
  std::int64_t proposed;
  const char* keys;
  std::int64_t stored;     // pal holds 5 before
  std::int64_t counts[4];  // changed, same, out of range, skipped
  EditMode mode_after;
  Key last_key;
};

// Typed digits extend the proposed value, so 2 and a typed 9 give 29. A leading "!" marks a key as
// typed ahead, which is the kind that automatic mode takes notice of: a typed-ahead P brings up
// the prompt with 7, and 1 and Enter then store 71. At the prompt P works the other way,
// committing the value and switching to automatic. INT64_MIN + 1 is the lowest number whose
// negation still fits in 64 bits.
const HitCase k_hit_cases[] = {
    {"Enter on the present value",
     k_prompt,
     5,
     "Enter",
     5,
     {0, 1, 0, 0},
     k_prompt,
     ordinary_key(13)},
    {"a typed value", k_prompt, 2, "\"9\" Enter", 29, {1, 0, 0, 0}, k_prompt, ordinary_key(13)},
    {"300 refused, then 200",
     k_prompt,
     300,
     "Enter Backspace \"200\" Enter",
     200,
     {1, 0, 1, 0},
     k_prompt,
     ordinary_key(13)},
    {"300 refused, then skipped",
     k_prompt,
     300,
     "Enter Space",
     5,
     {0, 0, 1, 1},
     k_prompt,
     ordinary_key(32)},
    {"Space skips", k_prompt, 7, "Space", 5, {0, 0, 0, 1}, k_prompt, ordinary_key(32)},
    {"Space skips in binary editing too",
     k_prompt,
     7,
     "Tab Space",
     5,
     {0, 0, 0, 1},
     k_prompt,
     ordinary_key(32)},
    {"Esc counts nothing", k_prompt, 7, "Esc", 5, {0, 0, 0, 0}, k_prompt, ordinary_key(27)},
    {"F3 and F5 do nothing",
     k_prompt,
     7,
     "F3 F5 Enter",
     7,
     {1, 0, 0, 0},
     k_prompt,
     ordinary_key(13)},
    {"P commits at once and stays automatic",
     k_prompt,
     7,
     "\"P\"",
     7,
     {1, 0, 0, 0},
     k_auto,
     ordinary_key('P')},
    {"automatic: changed", k_auto, 7, "", 7, {1, 0, 0, 0}, k_auto, Key{}},
    {"automatic: same", k_auto, 5, "", 5, {0, 1, 0, 0}, k_auto, Key{}},
    {"automatic: out of range left as it was", k_auto, 300, "", 5, {0, 0, 1, 0}, k_auto, Key{}},
    {"automatic: a typed-ahead Esc is left for the run",
     k_auto,
     7,
     "!Esc",
     7,
     {1, 0, 0, 0},
     k_auto,
     ordinary_key(27)},
    {"automatic: a typed-ahead P brings the prompt back",
     k_auto,
     7,
     "!\"P\" \"1\" Enter",
     71,
     {1, 0, 0, 0},
     k_prompt,
     ordinary_key(13)},
    {"a proposed value wider than the new value's place",
     k_prompt,
     123456789012345,
     "Enter Space",
     5,
     {0, 0, 1, 1},
     k_prompt,
     ordinary_key(32)},
    {"automatic: the lowest proposed value there is",
     k_auto,
     INT64_MIN + 1,
     "",
     5,
     {0, 0, 1, 0},
     k_auto,
     Key{}},
    {"automatic: keys not typed ahead wait for later",
     k_auto,
     7,
     "Esc",
     7,
     {1, 0, 0, 0},
     k_auto,
     Key{}},
};

TEST(ValueEditorForHit, OutcomesAndCounters) {
  for (const HitCase& c : k_hit_cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.keys);
    Bench b;
    b.show(ObjectType::wall, k_pal);
    b.ps.edit_mode = c.mode;
    b.ps.edit_context = EditContext::browser;
    b.keys(c.keys);
    edit_field_for_hit(b.ps, c.proposed);
    // Automatic mode does not wait for keys, so an Esc that was not typed ahead stays in the
    // script. The row with "!Esc" has a different text and is not exempted.
    const bool waits_later = c.mode == k_auto && std::string(c.keys) == "Esc";
    EXPECT_EQ(b.con.script_empty(), !waits_later);
    EXPECT_EQ(b.stored(ObjectType::wall, k_pal), c.stored);
    EXPECT_EQ(b.ps.run.changed_count, c.counts[0]);
    EXPECT_EQ(b.ps.run.same_count, c.counts[1]);
    EXPECT_EQ(b.ps.run.out_of_range_count, c.counts[2]);
    EXPECT_EQ(b.ps.run.skipped_count, c.counts[3]);
    EXPECT_EQ(b.ps.edit_mode, c.mode_after);
    // The caller finds the last key here. After a typed-ahead Esc in automatic mode the hit is
    // still committed, and the key is left in last_key for the run to act on.
    EXPECT_EQ(b.ps.last_key, c.last_key);
    EXPECT_EQ(b.ps.edit_context, EditContext::browser);
    EXPECT_EQ(b.ps.doc.has_unsaved_changes(), c.counts[0] > 0);
    // An automatic hit draws no prompt.
    if (c.mode == k_auto && c.mode_after == k_auto) {
      // Checked where the mode is automatic both before and after the hit, which leaves out the
      // row whose typed-ahead P calls up the prompt.
      EXPECT_EQ(b.con.row_text(19), "");
      EXPECT_EQ(b.con.row_text(20), "");
    }
  }
}

// The proposed -1 is outside the unsigned byte of pal, yet it is shown as it is, because the range
// is not checked until Enter.
TEST(ValueEditorForHit, PromptShowsTheProposedValueAndClearsTheRunIndicator) {
  Bench b;
  b.show(ObjectType::wall, k_pal);
  b.con.write_at(23, 1, "indicator", 14, 0);
  b.ps.edit_mode = EditMode::prompt;
  EXPECT_THROW(edit_field_for_hit(b.ps, -1), ScriptExhausted);
  EXPECT_EQ(b.con.row_text(19), "   Present Value =  5           in binary = 0000000000000101");
  EXPECT_EQ(b.con.row_text(20), "   New Value     = -1           in binary = 1111111111111111");
  EXPECT_EQ(b.con.row_text(23), "");
  // The caller's context must be back in place even when the editor is left by an exception.
  EXPECT_EQ(b.ps.edit_context, EditContext::browser);
}

}  // namespace
}  // namespace quarrix
