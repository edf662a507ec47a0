/*
 * Checks how timed input events turn into the program's keys. A case is a list of events, each a
 * byte, a curses code or ERR with a time in milliseconds, made by burst, lib and quiet and joined
 * with +. decode_key_events runs the list, and the keys that come out are compared with the
 * expected ones, directly or as text from describe. One table covers single keys, Alt forms, UTF-8
 * and timing, another the escape sequences of terminal families. The last test drives a KeyDecoder
 * by hand to see its waiting times. Curses only lends its constants here; no terminal is opened.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

namespace quarrix {
namespace {

using std::chrono::milliseconds;

// One row of the table in cases(): the events go in as a whole, and exactly these keys must come
// out, in this order. An empty key list means that the input must be swallowed without a trace.
struct DecoderCase {
  const char* name;
  std::vector<KeyEvent> events;
  std::vector<Key> keys;
  // Decides what a byte above 127 means. Without UTF-8 it is Alt plus the low seven bits: 0xB1 is
  // 0x80 + '1', so Alt+1. With UTF-8, 0xC3 0xB1 is one character, given as code page byte 0xA4,
  // while a lone 0xB1 cannot begin a character and still counts as Alt+1. 0xCF can begin one, so
  // it becomes Alt+O only when no fitting byte follows.
  bool utf8 = false;
};

// Bytes that the terminal wrote at once, starting at `at` ms.
std::vector<KeyEvent> burst(const std::string& bytes, int at = 0) {
  std::vector<KeyEvent> out;
  // The cast keeps bytes above 127 positive. Where char is signed, 0xB1 would otherwise arrive as
  // -79, and 0xFF as -1, which is ERR.
  for (char c : bytes)
    out.push_back({static_cast<unsigned char>(c), milliseconds(at)});
  return out;
}

// Joins two lists without shifting any times: each part carries times counted from the start of
// the case, so the right-hand part must not be earlier than the left.
std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The read that found nothing more, `at` ms after the start.
std::vector<KeyEvent> quiet(int at) {
  // ERR is what curses returns when there is no input. The event brings no byte, only the time,
  // which lets a waiting Esc or an unfinished sequence run out.
  return {{ERR, milliseconds(at)}};
}

// An event with a curses KEY_ code. These lie above 255, so they cannot be confused with the bytes
// that burst makes.
std::vector<KeyEvent> lib(int code, int at = 0) {
  return {{code, milliseconds(at)}};
}

Key ext(int scan_code) {
  return extended_key(scan_code);
}
Key ord(int code) {
  return ordinary_key(code);
}

// The "ext " prefix keeps an extended key apart from an ordinary key of the same number. An
// ordinary '1' gives "49; ", and no keys give an empty string, so texts are equal only if kind,
// number and order agree.
std::string describe(const std::vector<Key>& keys) {
  std::ostringstream s;
  for (const Key& k : keys)
    s << (k.extended ? "ext " : "") << k.code << "; ";
  return s.str();
}

// Far beyond the 25 ms after which an Esc stands alone.
const int late = 1000;

// The table is built at the first call and kept, so the reference stays good. Some strings in it
// are split, as in "\x1B" "1", because a hex escape takes every hex digit that follows: unsplit,
// it would read as the single number 0x1B1. "\x1Bo" needs no split, since o is no hex digit.
const std::vector<DecoderCase>& cases() {
  // The timing rows pin the limit at 25 ms: after an Esc at 0, a '3' at 24 makes Alt+3, but a '2'
  // at 25 makes Esc and then '2'. Esc O is ambiguous, being Alt+O or the start of a cursor or
  // function key: B after it gives Down, while silence or Enter leaves Alt+O. Rows with no keys
  // often end in quiet, to show that nothing comes out late either. Over-long forms and
  // surrogates, such as 0xED 0xA0 0x80 for U+D800, must vanish whole and not fall apart into Alt
  // keys.
  static const std::vector<DecoderCase> table = {
      {"F1", lib(KEY_F(1)), {ext(scan::f1)}},
      {"F2", lib(KEY_F(2)), {ext(scan::f2)}},
      {"F3", lib(KEY_F(3)), {ext(scan::f3)}},
      {"F4", lib(KEY_F(4)), {ext(scan::f4)}},
      {"F5", lib(KEY_F(5)), {ext(scan::f5)}},
      {"F6", lib(KEY_F(6)), {ext(scan::f6)}},
      {"F7", lib(KEY_F(7)), {ext(scan::f7)}},
      {"F8", lib(KEY_F(8)), {ext(scan::f8)}},
      {"F9", lib(KEY_F(9)), {ext(scan::f9)}},
      {"F10", lib(KEY_F(10)), {ext(scan::f10)}},
      {"F11 has no code", lib(KEY_F(11)), {}},
      {"Up", lib(KEY_UP), {ext(scan::up)}},
      {"Down", lib(KEY_DOWN), {ext(scan::down)}},
      {"Left", lib(KEY_LEFT), {ext(scan::left)}},
      {"Right", lib(KEY_RIGHT), {ext(scan::right)}},
      {"Home", lib(KEY_HOME), {ext(scan::home)}},
      {"Home as Find", lib(KEY_FIND), {ext(scan::home)}},
      {"End", lib(KEY_END), {ext(scan::end)}},
      {"End as Select", lib(KEY_SELECT), {ext(scan::end)}},
      {"PgUp", lib(KEY_PPAGE), {ext(scan::pgup)}},
      {"PgDn", lib(KEY_NPAGE), {ext(scan::pgdn)}},
      {"Ins", lib(KEY_IC), {ext(scan::ins)}},
      {"Del", lib(KEY_DC), {ext(scan::del)}},
      {"Backspace as 8", burst("\x08"), {ord(key::backspace)}},
      {"Backspace as 127", burst("\x7F"), {ord(key::backspace)}},
      {"Backspace as the library's code", lib(KEY_BACKSPACE), {ord(key::backspace)}},
      {"Enter as CR", burst("\r"), {ord(key::enter)}},
      {"Enter as LF", burst("\n"), {ord(key::enter)}},
      {"Enter as the library's code", lib(KEY_ENTER), {ord(key::enter)}},
      {"Tab", burst("\t"), {ord(key::tab)}},
      {"Shift+Tab as the library's code", lib(KEY_BTAB), {ext(scan::shift_tab)}},
      {"Shift+Tab as bytes", burst("\x1B[Z"), {ext(scan::shift_tab)}},
      {"Shift+Tab with a modifier is no key", burst("\x1B[1;5Z") + quiet(50), {}},
      {"Space and plain characters",
       burst(" q+-.9"),
       {ord(' '), ord('q'), ord('+'), ord('-'), ord('.'), ord('9')}},
      {"Ctrl-C is an ordinary key", burst("\x03"), {ord(3)}},
      {"NUL is no key", burst(std::string(1, '\0')), {}},
      {"a resize is no key", lib(KEY_RESIZE), {}},
      {"an unknown library code is no key", lib(KEY_MAX + 7), {}},
      {"lone Esc after the delay", burst("\x1B") + quiet(25), {ord(key::esc)}},
      {"Esc not yet given before the delay", burst("\x1B") + quiet(24), {}},
      {"Esc Esc", burst("\x1B\x1B") + quiet(30), {ord(key::esc), ord(key::esc)}},
      {"Esc then a key long after: two keys",
       burst("\x1B") + burst("1", late),
       {ord(key::esc), ord('1')}},
      {"Esc then a key just after the delay",
       burst("\x1B") + burst("2", 25),
       {ord(key::esc), ord('2')}},
      {"Alt+1 as Esc prefix",
       burst("\x1B"
             "1"),
       {ext(scan::alt_1)}},
      {"Alt+2 as Esc prefix",
       burst("\x1B"
             "2"),
       {ext(scan::alt_2)}},
      {"Alt+3 as Esc prefix, a little apart", burst("\x1B") + burst("3", 24), {ext(scan::alt_3)}},
      {"Alt+o as Esc prefix", burst("\x1Bo"), {ext(scan::alt_o)}},
      {"Alt+O as Esc prefix, then quiet", burst("\x1BO") + quiet(30), {ext(scan::alt_o)}},
      {"Alt+O then a key long after",
       burst("\x1BO") + burst("q", late),
       {ext(scan::alt_o), ord('q')}},
      {"Alt+O then Enter at once", burst("\x1BO\r"), {ext(scan::alt_o), ord(key::enter)}},
      {"Alt+1 as meta byte", burst("\xB1"), {ext(scan::alt_1)}},
      {"Alt+2 as meta byte", burst("\xB2"), {ext(scan::alt_2)}},
      {"Alt+3 as meta byte", burst("\xB3"), {ext(scan::alt_3)}},
      {"Alt+O as meta byte", burst("\xCF"), {ext(scan::alt_o)}},
      {"Alt+o as meta byte", burst("\xEF"), {ext(scan::alt_o)}},
      {"meta byte without an Alt code", burst("\xAB"), {}},
      {"Alt with a key without an Alt code", burst("\x1B+") + quiet(50), {}},
      {"Alt with a library key", burst("\x1B") + lib(KEY_UP) + quiet(50), {}},
      {"shift+Up unknown to the library", burst("\x1B[1;2A") + quiet(50), {}},
      {"shift+Up then a key", burst("\x1B[1;2Ax"), {ord('x')}},
      {"ctrl+F5 unknown to the library", burst("\x1B[15;5~") + burst("q", 5), {ord('q')}},
      {"SS3 key that is no key of the program", burst("\x1BOw") + burst("1", 5), {ord('1')}},
      {"SS3 with modifier", burst("\x1BO2P") + quiet(60), {}},
      {"cursor keys in normal mode",
       burst("\x1B[A\x1B[B\x1B[C\x1B[D\x1B[H\x1B[F"),
       {ext(scan::up), ext(scan::down), ext(scan::right), ext(scan::left), ext(scan::home),
        ext(scan::end)}},
      {"cursor keys in keypad mode arriving as bytes",
       burst("\x1BOB\x1BOD"),
       {ext(scan::down), ext(scan::left)}},
      {"a cursor key with a modifier is no key", burst("\x1B[1;5B") + quiet(50), {}},
      {"a sequence cut short by Esc",
       burst("\x1B[1;") + burst("\x1B"
                                "2",
                                3),
       {ext(scan::alt_2)}},
      {"a sequence that stalls is dropped", burst("\x1B[1") + burst("A", 200), {ord('A')}},
      {"UTF-8 character in a UTF-8 terminal", burst("\xC3\xA9"), {ord(0x82)}, true},
      {"UTF-8 character does not leak its bytes as Alt keys", burst("\xC3\xB1"), {ord(0xA4)}, true},
      // A character that code page 437 lacks is a character key; what no one types is none.
      {"UTF-8 character without a code page byte",
       burst("\xC5\x82"
             "a"),
       {character_key(0x142), ord('a')},
       true},
      {"UTF-8 character of four bytes", burst("\xF0\x9F\x98\x80"), {character_key(0x1F600)}, true},
      {"UTF-8 control character", burst("\xC2\x85"), {}, true},
      {"UTF-8 over-long form", burst("\xE0\x80\xAF"), {}, true},
      {"UTF-8 surrogate", burst("\xED\xA0\x80"), {}, true},
      {"meta byte in a UTF-8 terminal", burst("\xB1"), {ext(scan::alt_1)}, true},
      {"meta lead byte in a UTF-8 terminal", burst("\xCF") + quiet(30), {ext(scan::alt_o)}, true},
      {"meta lead byte then a key",
       burst("\xCF"
             "q"),
       {ext(scan::alt_o), ord('q')},
       true},
      {"Alt+2 as Esc prefix in a UTF-8 terminal",
       burst("\x1B"
             "2"),
       {ext(scan::alt_2)},
       true},
  };
  return table;
}

// The sequences of terminals whose type the library was not told (TERM=linux inside
// tmux, an xterm over SSH that claims to be a VT100): each family's bytes for the keys
// the program tests, arriving at once without the library knowing them.
struct SequenceCase {
  // The terminal and key names only label a failure. The decoder is never told which terminal is
  // speaking.
  const char* terminal;
  const char* key;
  const char* bytes;  // after the Esc
  int scan_code;
};

// Since one decoder serves all families, the same bytes must mean the same key in each, and one
// key may have several forms: Home is [H, OH, [1~ or [7~, and F1 is OP, [11~ or [[A. The numbers
// of the function keys are not continuous: F5 is 15 and F6 is 17, so a new row cannot be worked
// out by counting on.
const SequenceCase k_terminal_sequences[] = {
    {"xterm", "F1", "OP", scan::f1},
    {"xterm", "F2", "OQ", scan::f2},
    {"xterm", "F3", "OR", scan::f3},
    {"xterm", "F4", "OS", scan::f4},
    {"xterm", "F5", "[15~", scan::f5},
    {"xterm", "F6", "[17~", scan::f6},
    {"xterm", "F7", "[18~", scan::f7},
    {"xterm", "F8", "[19~", scan::f8},
    {"xterm", "F9", "[20~", scan::f9},
    {"xterm", "F10", "[21~", scan::f10},
    {"xterm", "Home", "[H", scan::home},
    {"xterm", "End", "[F", scan::end},
    {"xterm keypad mode", "Home", "OH", scan::home},
    {"xterm keypad mode", "End", "OF", scan::end},
    {"xterm", "Ins", "[2~", scan::ins},
    {"xterm", "Del", "[3~", scan::del},
    {"xterm", "PgUp", "[5~", scan::pgup},
    {"xterm", "PgDn", "[6~", scan::pgdn},
    {"VT220", "PF1 as F1", "OP", scan::f1},
    {"VT220", "PF4 as F4", "OS", scan::f4},
    {"VT220", "F6", "[17~", scan::f6},
    {"VT220", "F10", "[21~", scan::f10},
    {"VT220", "Find as Home", "[1~", scan::home},
    {"VT220", "Select as End", "[4~", scan::end},
    {"VT220", "Insert Here", "[2~", scan::ins},
    {"VT220", "Remove", "[3~", scan::del},
    {"VT220", "Prev Screen", "[5~", scan::pgup},
    {"VT220", "Next Screen", "[6~", scan::pgdn},
    {"rxvt", "F1", "[11~", scan::f1},
    {"rxvt", "F2", "[12~", scan::f2},
    {"rxvt", "F3", "[13~", scan::f3},
    {"rxvt", "F4", "[14~", scan::f4},
    {"rxvt", "F5", "[15~", scan::f5},
    {"rxvt", "F6", "[17~", scan::f6},
    {"rxvt", "F10", "[21~", scan::f10},
    {"rxvt", "Home", "[7~", scan::home},
    {"rxvt", "End", "[8~", scan::end},
    {"rxvt", "Ins", "[2~", scan::ins},
    {"rxvt", "Del", "[3~", scan::del},
    {"rxvt", "PgUp", "[5~", scan::pgup},
    {"rxvt", "PgDn", "[6~", scan::pgdn},
    {"Linux console", "F1", "[[A", scan::f1},
    {"Linux console", "F2", "[[B", scan::f2},
    {"Linux console", "F3", "[[C", scan::f3},
    {"Linux console", "F4", "[[D", scan::f4},
    {"Linux console", "F5", "[[E", scan::f5},
    {"Linux console", "F6", "[17~", scan::f6},
    {"Linux console", "F7", "[18~", scan::f7},
    {"Linux console", "F8", "[19~", scan::f8},
    {"Linux console", "F9", "[20~", scan::f9},
    {"Linux console", "F10", "[21~", scan::f10},
    {"Linux console", "Home", "[1~", scan::home},
    {"Linux console", "End", "[4~", scan::end},
    {"Linux console", "Ins", "[2~", scan::ins},
    {"Linux console", "Del", "[3~", scan::del},
    {"Linux console", "PgUp", "[5~", scan::pgup},
    {"Linux console", "PgDn", "[6~", scan::pgdn},
};

TEST(KeyDecoder, ReadsTheSequencesOfCommonTerminals) {
  for (const SequenceCase& c : k_terminal_sequences) {
    SCOPED_TRACE(std::string(c.terminal) + " " + c.key);
    // The table leaves out the Esc, so it is put in front here.
    const std::string bytes = std::string("\x1B") + c.bytes;
    // Alone, followed at once by a plain key, and in a UTF-8 terminal.
    EXPECT_EQ(describe(decode_key_events(burst(bytes) + quiet(60))), describe({ext(c.scan_code)}));
    // With x directly behind, the sequence must end at its own last byte: taking one byte more
    // would lose the x, and stopping one short would let a stray byte out as a key.
    EXPECT_EQ(describe(decode_key_events(burst(bytes + "x"))),
              describe({ext(c.scan_code), ord('x')}));
    // No quiet event follows, so a complete sequence must give its key at once, without waiting
    // for the delay.
    EXPECT_EQ(describe(decode_key_events(burst(bytes), true)), describe({ext(c.scan_code)}));
  }
}

TEST(KeyDecoder, SequencesOutsideTheTableAreSwallowedWhole) {
  // These have the form of key sequences but name no key of the program. The one with the long
  // number holds more digits than an int can, so the decoder must get past it without relying on
  // its value.
  const char* const unknown[] = {
      "[16~",                      // no key between F5 and F6
      "[22~",                      // nor after F10
      "[23~",                      // F11
      "[[F",                       // no sixth function key on the Linux console
      "[1;5P",                     // ctrl+F1
      "[15;2~",                    // shift+F5
      "[3;3~",                     // Alt+Del
      "[[",                        // a Linux console key cut short by the next Esc
      "O2Q",                       // shift+F2 in an old xterm
      "[9999999999999999999999~",  // longer than any key
  };
  for (const char* bytes : unknown) {
    SCOPED_TRACE(bytes);
    // Esc 2 behind the unknown sequence serves as a probe: Alt+2 must be the only key. If "[22~"
    // were dropped too early, a '2' or '~' would show up before it; if it were dropped too late,
    // the Alt+2 would be lost or broken.
    EXPECT_EQ(describe(decode_key_events(burst(std::string("\x1B") + bytes + "\x1B" + "2"))),
              describe({ext(scan::alt_2)}));
  }
}

TEST(KeyDecoder, DecodesTheTableOfKeyEvents) {
  for (const DecoderCase& c : cases()) {
    const auto keys = decode_key_events(c.events, c.utf8);
    // Compares the keys themselves; describe is used only to make the failure message readable.
    EXPECT_EQ(keys, c.keys) << c.name << ": got " << describe(keys) << "expected "
                            << describe(c.keys);
  }
}

TEST(KeyDecoder, TellsTheReaderHowLongToWaitForTheRestOfASequence) {
  KeyDecoder d;
  // Nothing has been started, so there is no time limit to report, and the answer is -1.
  EXPECT_EQ(d.wait_ms(milliseconds(0)), -1);
  // 27 is Esc, which may be a key by itself or the start of a sequence, so it is held back from
  // here on.
  d.feed(27, milliseconds(100));
  EXPECT_TRUE(d.pending());
  // The Esc came at 100 and runs out at 125, which leaves 15 ms at 110.
  EXPECT_EQ(d.wait_ms(milliseconds(110)), 15);
  // Past the limit the wait is 0, not a negative number, which would look like the -1 for nothing
  // pending.
  EXPECT_EQ(d.wait_ms(milliseconds(200)), 0);
  // Asking for the wait at 200 released nothing: only the time given to expire counts, and 110 is
  // still too early.
  d.expire(milliseconds(110));
  EXPECT_FALSE(d.next().has_value());
  // The limit itself counts as run out: 125 is exactly 25 ms after the Esc.
  d.expire(milliseconds(125));
  EXPECT_EQ(d.next(), ordinary_key(key::esc));
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.wait_ms(milliseconds(125)), -1);
}

}  // namespace
}  // namespace quarrix
