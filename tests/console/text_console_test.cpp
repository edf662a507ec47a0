#include "console/text_console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/key_script.h"
#include "console/memory_backend.h"

namespace quarrix {
namespace {

TEST(TextConsole, WritesWrapToNextRowAndScrollBelowLastRow) {
  MemoryBackend backend;
  TextConsole con(backend, true);
  con.set_colours(14, 1);
  con.write_at(1, 79, "abc");
  EXPECT_EQ(con.cell_char(1, 80), 'b');
  EXPECT_EQ(con.cell_char(2, 1), 'c');
  EXPECT_EQ(con.cell_attr(2, 1), 14 + 16 * 1);
  con.write_at(25, 80, "xy");
  // 'x' sits in the last cell; 'y' scrolled the screen up one row.
  EXPECT_EQ(con.cell_char(24, 80), 'x');
  EXPECT_EQ(con.cell_char(25, 1), 'y');
  EXPECT_EQ(con.cell_char(1, 1), 'c');
}

// The same blank again blanks whatever was written into its rows in between, by any
// way of writing, and leaves the cursor where a blank leaves it.
TEST(TextConsole, ABlankRepeatedAfterWritesInItsRowsBlanksThemAgain) {
  const struct {
    const char* what;
    std::function<void(TextConsole&)> between;
  } cases[] = {
      {"a write", [](TextConsole& c) { c.write_at(20, 70, "x"); }},
      {"cells",
       [](TextConsole& c) {
         c.write_cells(19, 1, std::vector<Cell>{Cell{'x', 0x1F}});
       }},
      {"a write wrapping into the rows", [](TextConsole& c) { c.write_at(18, 80, "xx"); }},
      {"other colours", [](TextConsole& c) { c.set_colours(4, 1); }},
      {"a clear",
       [](TextConsole& c) {
         c.set_colours(2, 0);
         c.clear();
         c.set_colours(14, 0);
       }},
      {"a scroll", [](TextConsole& c) { c.write_at(25, 80, "xy"); }},
      {"a blank of the same rows in other colours",
       [](TextConsole& c) {
         c.set_colours(4, 1);
         c.blank(19, 1, 160);
         c.set_colours(14, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBackend backend;
    TextConsole con(backend, true);
    con.write_at(19, 1, std::string(160, 'o'));
    con.set_colours(14, 0);
    con.blank(19, 1, 160);
    c.between(con);
    con.blank(19, 1, 160);
    EXPECT_EQ(con.cursor_row(), 21);
    con.write("z");
    EXPECT_EQ(con.cell_char(21, 1), 'z');
    for (int r = 19; r <= 20; ++r)
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(con.cell_char(r, col), ' ') << r << " " << col;
        ASSERT_EQ(con.cell_attr(r, col) & 0x0F, c.what == std::string("other colours") ? 4 : 14)
            << r << " " << col;
      }
  }
}

// A blank that differs from the latest in its place, its length or its colours is made,
// not taken for the latest: the same as on a console where the latest blank's rows were
// written since (a cell written as the blank left it), and a place off the screen is
// refused whatever blank came before.
TEST(TextConsole, OnlyTheSameBlankIsTakenForTheLatest) {
  const struct {
    int row, col, count, foreground;
  } seconds[] = {
      {19, 1, 160, 14}, {19, 1, 80, 14},  {19, 1, 161, 14},       {19, 2, 160, 14},
      {20, 1, 160, 14}, {18, 1, 160, 14}, {19, 1, 160, 4},        {19, 1, 0, 14},
      {19, 80, 2, 14},  {25, 1, 80, 14},  {19, 1, 160 + 256, 14},
  };
  for (const auto& second : seconds) {
    SCOPED_TRACE(::testing::Message() << second.row << " " << second.col << " " << second.count
                                      << " in " << second.foreground);
    MemoryBackend remembered_backend;
    MemoryBackend written_backend;
    TextConsole remembered(remembered_backend, true);
    TextConsole written(written_backend, true);
    for (TextConsole* con : {&remembered, &written}) {
      con->write_at(18, 1, std::string(240, 'o'));
      con->set_colours(14, 0);
      con->blank(19, 1, 160);
    }
    written.write_at(19, 1, " ");
    for (TextConsole* con : {&remembered, &written}) {
      con->set_colours(second.foreground, 0);
      con->blank(second.row, second.col, second.count);
    }
    EXPECT_EQ(remembered.grid(), written.grid());
    EXPECT_EQ(remembered.cursor_row(), written.cursor_row());
    EXPECT_EQ(remembered.cursor_col(), written.cursor_col());
  }
  MemoryBackend backend;
  TextConsole con(backend, true);
  con.set_colours(14, 0);
  con.blank(19, 1, 160);
  // Row 19 + 256 with one cell less would make the same blank's number.
  EXPECT_THROW(con.blank(19 + 256, 1, 159), ConsoleError);
  EXPECT_THROW(con.blank(19, 1 + 256, 160), ConsoleError);
  EXPECT_THROW(con.blank(19 - 256, 1, 161), ConsoleError);
}

TEST(TextConsole, BlanksTakeTheColoursOfTheirMomentAndWrapLikeWrites) {
  MemoryBackend backend;
  TextConsole con(backend, true);
  con.write_at(3, 1, std::string(160, 'x'));
  const struct {
    int foreground, background, row, col, count;
  } blanks[] = {
      {14, 0, 3, 75, 10}, {4, 1, 4, 1, 3}, {14, 0, 5, 1, 2}, {4, 0, 4, 70, 0}, {7, 0, 4, 10, 2}};
  for (const auto& b : blanks) {
    con.set_colours(b.foreground, b.background);
    con.blank(b.row, b.col, b.count);
  }
  const auto attr = [](int f, int b) { return static_cast<std::uint8_t>(f + 16 * b); };
  // Row 3 from column 75 on, and on into row 4 up to column 4, in yellow on black.
  for (int c = 75; c <= 80; ++c)
    EXPECT_EQ(con.cell_attr(3, c), attr(14, 0)) << c;
  EXPECT_EQ(con.cell_char(3, 74), 'x');
  EXPECT_EQ(con.cell_attr(4, 4), attr(14, 0));
  // Then red on blue over the first three cells of row 4, whatever blank came before.
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(con.cell_char(4, c), ' ');
    EXPECT_EQ(con.cell_attr(4, c), attr(4, 1)) << c;
  }
  EXPECT_EQ(con.cell_attr(5, 1), attr(14, 0)) << "yellow again after the red";
  EXPECT_EQ(con.cell_attr(5, 2), attr(14, 0));
  EXPECT_EQ(con.cell_char(4, 70), 'x') << "no blank of no cells";
  EXPECT_EQ(con.cell_attr(4, 10), attr(7, 0));
  EXPECT_EQ(con.cell_attr(4, 11), attr(7, 0));
  EXPECT_EQ(con.cell_char(4, 12), 'x');
  EXPECT_EQ(con.cursor_row(), 4);
  EXPECT_EQ(con.cursor_col(), 12);
}

TEST(TextConsole, RefusesPositionsAndColoursOutsideTheScreen) {
  MemoryBackend backend;
  TextConsole con(backend, true);
  EXPECT_THROW(con.move(0, 1), ConsoleError);
  EXPECT_THROW(con.move(26, 1), ConsoleError);
  EXPECT_THROW(con.move(1, 81), ConsoleError);
  EXPECT_THROW(con.set_colours(32, 0), ConsoleError);
  EXPECT_THROW(con.set_colours(0, 16), ConsoleError);
  con.set_colours(16 + 4, 9);  // blinking red on light blue: background keeps three bits
  EXPECT_EQ(con.attribute(), 0x80 | 4 | (1 << 4));
}

TEST(TextConsole, ScriptKeysAnswerWaitsAndOnlyTypedAheadKeysAnswerPolls) {
  MemoryBackend backend;
  TextConsole con(backend, true);
  con.queue_script(parse_key_script("Enter !Esc \"q\""));
  EXPECT_FALSE(con.poll_key().has_value());
  EXPECT_EQ(con.wait_key(), ordinary_key(13));
  EXPECT_EQ(con.poll_key(), ordinary_key(27));
  EXPECT_EQ(con.wait_key(), ordinary_key('q'));
  EXPECT_THROW(con.wait_key(), ScriptExhausted);
}

// Hands out its keys and notes the order of events.
class LoggingBackend : public ConsoleBackend {
 public:
  void present(const ScreenGrid&, int, int) override { log += "show "; }
  std::optional<Key> read_key(int) override {
    log += "read ";
    const Key k = keys.front();
    keys.pop_front();
    return k;
  }
  void pause_seconds(int) override {}
  std::deque<Key> keys;
  std::string log;
};

// What must be saved before the user sees something is done before every present;
// what can wait for an idle moment before the device is asked for a key, never for the
// keys of a script.
TEST(TextConsole, HooksRunBeforeShowingAndBeforeAskingForAKey) {
  LoggingBackend backend;
  TextConsole con(backend, false);
  con.set_before_present([&] { backend.log += "save "; });
  con.set_before_blocking([&] { backend.log += "idle "; });
  backend.keys = {ordinary_key('a'), ordinary_key('b')};
  EXPECT_EQ(con.wait_key(), ordinary_key('a'));
  con.queue_script(parse_key_script("c"));
  EXPECT_EQ(con.wait_key(), ordinary_key('c'));
  EXPECT_EQ(backend.log, "save show idle read save show ");
  con.set_before_blocking(nullptr);
  EXPECT_EQ(con.wait_key(), ordinary_key('b'));
  EXPECT_EQ(backend.log, "save show idle read save show save show read ");
}

// A drawing put off (an automatic hit's object) is made after what must be saved first,
// and both before the grid reaches the device.
TEST(TextConsole, LateDrawingComesAfterTheSaveAndBeforeTheShow) {
  LoggingBackend backend;
  TextConsole con(backend, false);
  con.set_before_present([&] { backend.log += "save "; });
  con.set_late_drawing([&] { backend.log += "draw "; });
  con.mark_late_drawing_due();
  con.flush();
  con.flush();
  EXPECT_EQ(backend.log, "save draw show save show ");
}

// Counts the frames shown; its keys come after a wait as long as a user's. It notes when
// the key was handed over, the moment from which the console counts its frame interval.
class SlowKeyBackend : public ConsoleBackend {
 public:
  void present(const ScreenGrid&, int, int) override { ++frames; }
  std::optional<Key> read_key(int) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    key_given = std::chrono::steady_clock::now();
    return ordinary_key('+');
  }
  void pause_seconds(int) override {}
  int frames = 0;
  std::chrono::steady_clock::time_point key_given{};
};

// The answer to a key is shown once, whole, at the next key wait: a long wait for the
// key does not make the first writes after it show a half-drawn frame.
TEST(TextConsole, TheAnswerToAKeyIsShownWholeAtTheNextWait) {
  SlowKeyBackend backend;
  TextConsole con(backend);
  // Only a redraw that ended within the 33 ms frame interval of its key tells: one that a
  // busy machine held up longer may rightly be shown. Such rounds are tried again.
  int rounds_that_tell = 0;
  for (int round = 0; round < 100 && rounds_that_tell < 3; ++round) {
    con.wait_key();
    const int before = backend.frames;
    for (int i = 0; i < 500; ++i)  // a redraw of many short writes, well within 33 ms
      con.write_at(10, 1, "value");
    if (std::chrono::steady_clock::now() - backend.key_given >= std::chrono::milliseconds(33))
      continue;
    EXPECT_EQ(backend.frames, before) << "round " << round;
    ++rounds_that_tell;
  }
  EXPECT_EQ(rounds_that_tell, 3) << "the machine held up every redraw for 33 ms";
  // A long run without waits is still shown now and then (200 ms at one frame per 33 ms
  // make six; a busy machine may take longer to give four).
  const int before = backend.frames;
  const auto start = std::chrono::steady_clock::now();
  while (backend.frames < before + 4 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    con.write_at(10, 1, "value");
  EXPECT_GE(backend.frames, before + 4);
}

// Keys typed ahead for polls that do not wait; counts how often it is asked.
class TypedAheadBackend : public ConsoleBackend {
 public:
  void present(const ScreenGrid&, int, int) override {}
  std::optional<Key> read_key(int) override {
    ++reads;
    if (pending.empty())
      return std::nullopt;
    const Key k = pending.front();
    pending.pop_front();
    return k;
  }
  void pause_seconds(int) override {}
  std::deque<Key> pending;
  int reads = 0;
};

TEST(TextConsole, PollsAskTheTerminalAtMostOnceAMillisecondWhileNothingIsTyped) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  TypedAheadBackend backend;
  TextConsole con(backend);
  // Keys already typed are all read, one poll each, as a discarding loop expects.
  backend.pending = {ordinary_key('a'), ordinary_key('b'), ordinary_key('c')};
  std::string read;
  while (const auto k = con.poll_key())
    read += static_cast<char>(k->code);
  EXPECT_EQ(read, "abc");
  EXPECT_EQ(backend.reads, 4);
  // Nothing typed: a burst of thousands of polls, over at least 20 ms and until the
  // terminal was asked twice more, asks it at most once for each millisecond the burst
  // really took (a machine that holds the loop up makes the burst longer, never the
  // bound wrong).
  const auto start = steady_clock::now();
  int polls = 0;
  while (polls < 5000 || steady_clock::now() - start < milliseconds(20) ||
         (backend.reads < 4 + 2 && steady_clock::now() - start < std::chrono::seconds(10))) {
    EXPECT_FALSE(con.poll_key());
    ++polls;
  }
  const long took_ms = (steady_clock::now() - start) / milliseconds(1);
  EXPECT_LE(backend.reads - 4, took_ms + 1) << polls << " polls in " << took_ms << " ms";
  EXPECT_GE(backend.reads, 4 + 2) << "the terminal is still asked now and then";
  // A key typed now is seen within a millisecond or so.
  backend.pending = {ordinary_key('p')};
  std::this_thread::sleep_for(milliseconds(2));
  const auto k = con.poll_key();
  ASSERT_TRUE(k);
  EXPECT_EQ(k->code, 'p');
}

TEST(KeyScript, ParsesNamesQuotesCommentsAndRefusesUnknownNames) {
  const auto keys = parse_key_script("Down F10 Alt+2 Alt+O # comment \"\n \"a\\\"\" Del");
  ASSERT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys[0].key, extended_key(80));
  EXPECT_EQ(keys[1].key, extended_key(68));
  EXPECT_EQ(keys[2].key, extended_key(121));
  EXPECT_EQ(keys[3].key, extended_key(24));
  EXPECT_EQ(keys[4].key, ordinary_key('a'));
  EXPECT_EQ(keys[5].key, ordinary_key('"'));
  EXPECT_EQ(keys[6].key, extended_key(83));
  const auto tabs = parse_key_script("Tab Shift+Tab");
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0].key, ordinary_key(9));
  EXPECT_EQ(tabs[1].key, extended_key(15));
  EXPECT_THROW(parse_key_script("Enter Shift+Up"), KeyScriptError);
  EXPECT_THROW(parse_key_script("\"open"), KeyScriptError);
}

TEST(KeyScript, ASinglePrintableCharacterIsAKeyOfItsOwn) {
  struct Row {
    const char* script;
    Key key;
    bool typed_ahead;
  };
  const Row rows[] = {
      {"P", ordinary_key('P'), false}, {"y", ordinary_key('y'), false},
      {"!P", ordinary_key('P'), true}, {"+", ordinary_key('+'), false},
      {"~", ordinary_key('~'), false}, {"!", ordinary_key('!'), false},
      {"!!", ordinary_key('!'), true}, {"!#", ordinary_key('#'), true},
      {"F", ordinary_key('F'), false}, {"F1", extended_key(59), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    const auto keys = parse_key_script(row.script);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, row.key);
    EXPECT_EQ(keys[0].typed_ahead, row.typed_ahead);
  }
  // In a line of tokens, and still not two characters at once.
  const auto keys = parse_key_script("!P n ! Esc");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[2].key, ordinary_key('!'));
  EXPECT_EQ(keys[3].key, ordinary_key(key::esc));
  EXPECT_THROW(parse_key_script("Pq"), KeyScriptError);
  EXPECT_THROW(parse_key_script("\xC3\xA9"), KeyScriptError);
}

// Control keys are key names too (Ctrl+R redoes).
TEST(KeyScript, ControlKeysAreNames) {
  const struct {
    const char* name;
    std::optional<Key> key;
  } cases[] = {
      {"Ctrl+R", ordinary_key(18)}, {"Ctrl+r", ordinary_key(18)}, {"Ctrl+A", ordinary_key(1)},
      {"Ctrl+Z", ordinary_key(26)}, {"Ctrl+1", std::nullopt},     {"Ctrl+", std::nullopt},
      {"Ctrl+RR", std::nullopt},    {"U", ordinary_key('U')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
  EXPECT_EQ(ordinary_key(key::ctrl_r), *key_from_name("Ctrl+R"));
}

// "U+" and a code point types that character: as its code page 437 key when the code
// page has it, otherwise as a character key of its own; control characters, surrogates
// and code points beyond Unicode are no key names.
TEST(KeyScript, ACodePointNamesTheCharacterItTypes) {
  const struct {
    const char* name;
    std::optional<Key> key;
  } cases[] = {
      {"U+0142", character_key(0x142)}, {"U+1F600", character_key(0x1F600)},
      {"U+00E9", ordinary_key(0x82)},   {"U+0041", ordinary_key('A')},
      {"U+00e9", ordinary_key(0x82)},   {"U+10FFFF", character_key(0x10FFFF)},
      {"U+0007", std::nullopt},         {"U+0085", std::nullopt},
      {"U+D800", std::nullopt},         {"U+110000", std::nullopt},
      {"U+142", std::nullopt},          {"U+0142x", std::nullopt},
      {"U+00000142", std::nullopt},     {"U+", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace quarrix
