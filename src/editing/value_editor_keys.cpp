/*
 * Holds the value editor's key tables and the code that waits for a key and acts on it. Each table
 * serves twice: its matches choose the handler, and its texts, in row order, make up the F2
 * legend. Decimal editing handles one key per call and returns the next step to run(), while
 * binary editing loops here until a handler leaves, with the step to follow in next_.
 */
#include "console/glyphs.h"
#include "editing/value_editor_run.h"

namespace quarrix::value_editing {

// Decimal editing's keys, in the order of its F2 legend (see console/key_table.h). P is
// read before the table, as a typed-ahead key of an automatic search.
const KeyRow<ValueEditor> ValueEditor::k_decimal_keys[] = {
    {KeyMatch::digits(), "0123456789", type_digit},
    {KeyMatch::ordinary('-'), "-", negate},
    {KeyMatch::extended(scan::left), k_left_text, drop_digit},
    {KeyMatch::ordinary(key::tab), "TAB", to_binary},
    {KeyMatch::ordinary(key::space), "SPACE", skip, LegendJoin::same_group},
    {KeyMatch::extended(scan::del), "DEL", clear_value},
    {KeyMatch::ordinary(key::backspace), "BCKSPC", clear_value},
    {KeyMatch::ordinary(key::enter), "ENTER", commit_value},
    {KeyMatch::none(), "P", nullptr},
    {KeyMatch::ordinary(key::esc), "ESC", cancel},
    {KeyMatch::letter('q'), "Q", quit},
    {KeyMatch::extended(scan::f1), "F1", help},
    {KeyMatch::extended(scan::f2), "F2", decimal_legend, LegendJoin::same_group},
    {KeyMatch::extended(scan::f3), "F3", save, LegendJoin::same_group},
    {KeyMatch::extended(scan::f5), "F5", start_search, LegendJoin::same_group},
    {KeyMatch::extended(scan::up), "", redraw},
    {KeyMatch::extended(scan::down), "", redraw},
    {KeyMatch::extended(scan::right), "", redraw},
};

// Binary editing's keys, in the order of its F2 legend.
const KeyRow<ValueEditor> ValueEditor::k_binary_keys[] = {
    {KeyMatch::ordinary('0'), "0", type_bit},
    {KeyMatch::ordinary('1'), "1", type_bit, LegendJoin::same_group},
    {KeyMatch::ordinary('-'), "-", negate},
    {KeyMatch::extended(scan::left), k_left_text, bit_left},
    {KeyMatch::extended(scan::right), k_right_text, bit_right, LegendJoin::same_group},
    {KeyMatch::ordinary(key::tab), "TAB", to_decimal},
    {KeyMatch::ordinary(key::space), "SPACE", flip_bit},
    {KeyMatch::extended(scan::del), "DEL", clear_value},
    {KeyMatch::ordinary(key::backspace), "BCKSPC", clear_value},
    {KeyMatch::ordinary(key::enter), "ENTER", commit_value},
    {KeyMatch::ordinary(key::esc), "ESC", cancel},
    {KeyMatch::letter('q'), "Q", quit},
    {KeyMatch::extended(scan::f1), "F1", help_then_draw},
    {KeyMatch::extended(scan::f2), "F2", binary_legend, LegendJoin::same_group},
    {KeyMatch::extended(scan::f3), "F3", save_then_draw, LegendJoin::same_group},
};

// In a search run that prompts, P switches to automatic and the value on screen is committed at
// once, without a further key. In the browser P only draws the prompt again from the start and
// keeps the new value.
ValueEditor::Step ValueEditor::prompt_decimal() {
  const Key k = con_.wait_key();
  ps_.last_key = k;
  if (k.is_letter('p')) {
    if (search_context())
      ps_.edit_mode = ps_.edit_mode == EditMode::prompt ? EditMode::automatic : EditMode::prompt;
    if (ps_.edit_mode == EditMode::prompt || !search_context())
      return Step::start;
  }
  if (!prompting())
    return Step::commit;
  // Messages go only once a key has come, so the range message of a refused commit stays up until
  // then.
  blank_messages();
  return dispatch(k_decimal_keys, k, Step::poll, Step::redraw);
}
ValueEditor::Step ValueEditor::binary_editing() {
  next_ = Step::binary;
  // Starting with redraw draws the bits before the first key is awaited. draw_binary sets a value
  // beyond 65535 either way to 0, so 70000 comes in from decimal editing as 0.
  for (KeyNext next = KeyNext::redraw; next != KeyNext::leave;) {
    if (next == KeyNext::redraw)
      draw_binary();
    // Repeated for every key, because blank_messages also clears row 23, where the name of the bit
    // stands.
    show_bit_name();
    const Key k = con_.wait_key();
    ps_.last_key = k;
    blank_messages();
    const auto* row = find_key_row<ValueEditor>(k_binary_keys, k);
    next = row != nullptr ? row->handler(*this, k) : KeyNext::stay;
  }
  return next_;
}
KeyNext ValueEditor::decimal_legend(ValueEditor& e, const Key&) {
  show_legend(e.con_, key_legend<ValueEditor>(k_decimal_keys));
  return KeyNext::redraw;
}

// The redraw brings back the caret under the bits, which was blanked before this handler ran.
KeyNext ValueEditor::binary_legend(ValueEditor& e, const Key&) {
  show_legend(e.con_, key_legend<ValueEditor>(k_binary_keys));
  return KeyNext::redraw;
}

}  // namespace quarrix::value_editing
