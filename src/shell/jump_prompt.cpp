/*
 * Runs the prompt that takes an object number digit by digit and shows that object. jump_prompt
 * owns a JumpPrompt for the length of one call, looks each key up in k_jump_keys and lets the
 * row's handler change the number or act on the browser. The KeyNext a handler returns decides
 * whether the prompt is drawn again, left as it is or closed.
 */
#include <cstdint>
#include <string>

#include "console/key_table.h"
#include "console/screen_layout.h"
#include "evaluator/number_text.h"
#include "shell/browser.h"

namespace quarrix {

namespace {

void draw_prompt(ProgramState& ps, std::int64_t typed) {
  TextConsole& con = ps.console;
  // The whole row is blanked first, or a number that got shorter would leave old digits behind.
  con.blank(k_prompt_row, 1, k_screen_cols);
  con.set_colours(colour::white, colour::black);
  con.write_at(k_prompt_row, 4, "Jump to:  ");
  const std::string text = number_text(static_cast<double>(typed), 7);
  con.write_at(k_prompt_row, 11, text + ' ');
  con.write_at(k_prompt_row, 11 + static_cast<int>(text.size()), "_");
  con.set_colours(colour::light_grey, colour::black);
}

// The prompt's number as it is typed, against the objects of the current type.
struct JumpPrompt {
  // count is read once, as the current type stays the same during the prompt. Valid numbers run
  // from 0 to count - 1.
  ProgramState& ps;
  std::int64_t count;
  std::int64_t typed = 0;
};

KeyNext clear_number(JumpPrompt& j, const Key&) {
  j.typed = 0;
  return KeyNext::redraw;
}

// Declared ahead because the table names it while its body reads the table.
KeyNext jump_legend(JumpPrompt& j, const Key&);

// The prompt's keys, in the order of its F2 legend (see console/key_table.h).
constexpr KeyRow<JumpPrompt> k_jump_keys[] = {
    {KeyMatch::digits(), "0 1 2 3 4 5 6 7 8 9", "type the object's number",
     [](JumpPrompt& j, const Key& k) {
       // A number past the last object starts over at 0 instead of being cut. With 600 objects, 59
       // and then 9 gives 599, but 60 and then 9 gives 609 and so 0.
       j.typed = 10 * j.typed + (k.code - '0');
       if (j.typed >= j.count)
         j.typed = 0;
       return KeyNext::redraw;
     }},
    {KeyMatch::extended(scan::left), k_left_text, "remove the last digit",
     [](JumpPrompt& j, const Key&) {
       // Integer division drops the last digit: 59, 5, 0, and then it stays 0.
       j.typed /= 10;
       return KeyNext::redraw;
     }},
    {KeyMatch::extended(scan::del), "DEL", "clear the number", clear_number},
    {KeyMatch::ordinary(key::backspace), "BCKSPC", "clear the number", clear_number},
    {KeyMatch::ordinary(key::enter), "ENTER", "show the object",
     [](JumpPrompt& j, const Key&) {
       // Enter with nothing typed goes to object 0, the number's start value.
       j.ps.current_object = static_cast<int>(j.typed);
       j.ps.console.blank(k_prompt_row, 1, k_screen_cols);
       show_object(j.ps);
       return KeyNext::leave;
     }},
    {KeyMatch::ordinary(key::esc), "ESC", "back to the browser",
     [](JumpPrompt& j, const Key&) {
       j.ps.console.blank(k_prompt_row, 1, k_screen_cols);
       return KeyNext::leave;
     }},
    {KeyMatch::letter('q'), "Q", "quit (asks to save changes)",
     [](JumpPrompt& j, const Key&) -> KeyNext { quit_program(j.ps); }},
    {KeyMatch::extended(scan::f1), "F1", "help",
     [](JumpPrompt& j, const Key&) {
       show_help(j.ps);
       return KeyNext::redraw;
     }},
    {KeyMatch::extended(scan::f2), "F2", "the keys of the prompt on the bottom row", jump_legend,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::f3), "F3", "save the map under a name you confirm",
     [](JumpPrompt& j, const Key&) {
       save_map_as(j.ps);
       return KeyNext::redraw;
     },
     LegendJoin::same_group},
};

KeyNext jump_legend(JumpPrompt& j, const Key&) {
  show_legend(j.ps.console, key_legend<JumpPrompt>(k_jump_keys));
  return KeyNext::stay;
}

}  // namespace

std::vector<KeyLine> jump_key_lines() {
  return key_lines<JumpPrompt>(k_jump_keys);
}

void jump_prompt(ProgramState& ps) {
  TextConsole& con = ps.console;
  JumpPrompt j{ps, ps.object_count(ps.current_type)};
  // Starts as redraw so that the prompt is on screen before the first key is awaited.
  KeyNext next = KeyNext::redraw;
  for (;;) {
    if (next == KeyNext::redraw)
      draw_prompt(ps, j.typed);
    const Key k = con.wait_key();
    // Blanked after the key and before its handler, so what a handler writes in these rows stays
    // until the next key.
    con.blank(k_lower_row, 1, k_lower_rows * k_screen_cols);
    if (const auto* row = find_key_row<JumpPrompt>(k_jump_keys, k))
      next = row->handler(j, k);
    else
      next = k.extended ? KeyNext::redraw : KeyNext::stay;  // other keys
    if (next == KeyNext::leave)
      return;
  }
}

}  // namespace quarrix
