/*
 * Draws the help box over the current screen, waits for a key, puts the screen back and hands on
 * to show_more_keys. The texts lie in tables grouped by colour, which write_texts puts inside the
 * frame. They carry absolute screen positions, so the box and the tables must move together.
 */
#include <string>

#include "shell/browser.h"
#include "shell/key_help.h"

namespace quarrix {

namespace {

// With the frame the box takes rows 5 to 20 and columns 11 to 68, which leaves rows 6 to 19 and
// columns 12 to 67 for texts.
constexpr int k_top = 5, k_left = 11, k_width = 58, k_height = 16;

struct HelpText {
  int row;
  int col;
  const char* text;
};

constexpr HelpText k_headings[] = {
    {6, 14, "Function Keys:"},
    {12, 14, "Recognized Functions, Operators, Constants etc.:"},
    {19, 14, "* For detailed information please read QUARRIX.TXT"},
};
constexpr HelpText k_descriptions[] = {
    {7, 18, "- Help: Displays this help message"},
    {8, 18, "- Help: At any time displays keystroke options"},
    {9, 18, "- Save Map file"},
    {10, 18, "- Search / Search and Replace"},
    {11, 18, "- Follow a link; on lotag or hitag: tag partners"},
    {13, 15, "abs int sgn log log2 log10 sin cos tan asn acn atn"},
    {14, 15, "fact mod deg rad &b &not and or xor ........rnd pi"},
    {15, 15, "              ( ) [ ] { } ^ * / + -"},
};
constexpr HelpText k_variables[] = {
    {16, 15, "  bitmask !bitmask elemx elem(~) select# object#"},
    {17, 15, "  found# tfound# ........... walls(~) sprites(~)"},
};
// Rows 7 to 11 pair with the first five descriptions; move both together.
constexpr HelpText k_key_names[] = {
    {7, 15, "F1"}, {8, 15, "F2"}, {9, 15, "F3"}, {10, 15, "F5"}, {11, 15, "G"},
};

template <std::size_t N>
void write_texts(TextConsole& con, const HelpText (&texts)[N], int foreground) {
  con.set_colours(foreground, colour::cyan);
  for (const HelpText& t : texts)
    con.write_at(t.row, t.col, t.text);
}

}  // namespace

void show_help(ProgramState& ps) {
  TextConsole& con = ps.console;
  // Saved before the frame covers the screen, and restored before show_more_keys, which uses the
  // same box_record.
  save_screen_box(ps.console, ps.box_record, k_top, k_left, k_width, k_height);
  con.set_colours(colour::yellow, colour::cyan);
  draw_frame(ps.console, k_top, k_left, k_width, k_height);

  write_texts(con, k_headings, colour::light_cyan);
  write_texts(con, k_descriptions, colour::white);
  write_texts(con, k_variables, colour::black);
  write_texts(con, k_key_names, colour::light_green);

  con.set_colours(colour::light_cyan, colour::cyan);
  con.wait_key();
  restore_screen_box(ps.console, ps.box_record);
  // Any key goes on to the keys that came after the first screens.
  show_more_keys(ps);
}

}  // namespace quarrix
