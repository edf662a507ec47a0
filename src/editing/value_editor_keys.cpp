/*
 * Reads the keys of the value editor and turns each into a change of the new value, a move of the
 * bit cursor or a step to go to next. Two tables, one for decimal and one for binary editing, tie
 * keys to handlers and also supply the legends and key lists. A handler answers whether to stay,
 * redraw or leave, and when leaving it first records the next step. Handlers do not check the
 * field's range; that waits for the commit step.
 */
#include "console/glyphs.h"
#include "editing/value_editor_run.h"

namespace quarrix::value_editing {

KeyNext ValueEditor::quit(ValueEditor& e, const Key&) {
  // Nothing is returned after this call, so it must not come back: running off the end of a
  // function with a result is undefined.
  e.ps_.screens.quit(e.ps_);
}

KeyNext ValueEditor::negate(ValueEditor& e, const Key&) {
  // Zero has no sign to change, so a minus works only after a digit: 5 then "-" gives -5, while
  // "-" then 5 gives 5.
  e.new_value_ = -e.new_value_;
  return KeyNext::redraw;
}

KeyNext ValueEditor::clear_value(ValueEditor& e, const Key&) {
  e.new_value_ = 0;
  return KeyNext::redraw;
}

KeyNext ValueEditor::commit_value(ValueEditor& e, const Key&) {
  return e.leave_to(Step::commit);
}

KeyNext ValueEditor::cancel(ValueEditor& e, const Key&) {
  // The inner call runs first: it clears the screen rows and yields the step to leave to.
  return e.leave_to(e.leave_with_esc());
}

KeyNext ValueEditor::skip(ValueEditor& e, const Key&) {
  // Space has a meaning only while a search is waiting at a hit; in the browser it is ignored.
  if (!e.search_context())
    return KeyNext::stay;
  ++e.ps_.run.skipped_count;
  return e.leave_to(e.finish(EditorEnd::skipped));
}

KeyNext ValueEditor::help(ValueEditor& e, const Key&) {
  e.ps_.screens.show_help(e.ps_);
  return KeyNext::stay;
}

KeyNext ValueEditor::save(ValueEditor& e, const Key&) {
  if (!e.search_context())
    e.ps_.screens.save_map_as(e.ps_);
  return KeyNext::stay;
}

KeyNext ValueEditor::redraw(ValueEditor&, const Key&) {
  return KeyNext::redraw;
}

KeyNext ValueEditor::type_digit(ValueEditor& e, const Key& k) {
  // Stops the number from growing without bound: 9999999 still takes a digit and becomes 99999999,
  // which takes no more.
  if (e.new_value_ >= 10000000 || e.new_value_ <= -10000000)
    return KeyNext::stay;
  const int digit = k.code - '0';
  // Below zero the digit is subtracted so that it lands at the end: -12 and 3 give -123, where
  // adding would give -117.
  e.new_value_ = e.new_value_ < 0 ? 10 * e.new_value_ - digit : 10 * e.new_value_ + digit;
  return KeyNext::redraw;
}

KeyNext ValueEditor::drop_digit(ValueEditor& e, const Key&) {
  // -12 becomes -1 and then 0, where the sign is gone.
  e.new_value_ /= 10;  // C++ division truncates toward zero: the sign stays
  return KeyNext::redraw;
}

KeyNext ValueEditor::to_binary(ValueEditor& e, const Key&) {
  return e.leave_to(Step::binary);
}

KeyNext ValueEditor::start_search(ValueEditor& e, const Key&) {
  // A search cannot be started from inside a running one.
  if (e.search_context())
    return KeyNext::stay;
  return e.leave_to(e.finish(EditorEnd::start_search));
}

KeyNext ValueEditor::flip_bit(ValueEditor& e, const Key& k) {
  if (e.search_context())
    return skip(e, k);
  // Reads the digit the user sees, also for a negative value. It is never an asterisk, because
  // draw_binary has already brought the value within sixteen digits.
  const char bit = bit_text(e.new_value_)[static_cast<std::size_t>(e.bit_cursor_ - 1)];
  e.put_bit(bit == '1' ? '0' : '1');
  return KeyNext::redraw;
}

KeyNext ValueEditor::type_bit(ValueEditor& e, const Key& k) {
  // The table sends only '0' and '1' here. The cursor stays on its bit, so typing does not move
  // along the row.
  e.put_bit(static_cast<char>(k.code));
  return KeyNext::redraw;
}

KeyNext ValueEditor::to_decimal(ValueEditor& e, const Key&) {
  // Goes to redraw and not to start, which would put the bit cursor back on bit 0.
  return e.leave_to(Step::redraw);
}

KeyNext ValueEditor::bit_left(ValueEditor& e, const Key&) {
  // Wraps from bit 15 to bit 0. The cursor must stay within 1 to 16, since draw_binary and
  // flip_bit index the digits with it.
  e.bit_cursor_ = e.bit_cursor_ == 1 ? 16 : e.bit_cursor_ - 1;
  return KeyNext::redraw;
}

KeyNext ValueEditor::bit_right(ValueEditor& e, const Key&) {
  e.bit_cursor_ = e.bit_cursor_ == 16 ? 1 : e.bit_cursor_ + 1;
  return KeyNext::redraw;
}

KeyNext ValueEditor::help_then_draw(ValueEditor& e, const Key& k) {
  // help() answers stay, but binary_editing has blanked the caret's row before calling the
  // handler, so a redraw is needed to bring the caret back.
  help(e, k);
  return KeyNext::redraw;
}

KeyNext ValueEditor::save_then_draw(ValueEditor& e, const Key& k) {
  save(e, k);
  return KeyNext::redraw;
}

// Decimal editing's keys, in the order of its F2 legend (see console/key_table.h). P is
// read before the table, as a typed-ahead key of an automatic search.
const KeyRow<ValueEditor> ValueEditor::k_decimal_keys[] = {
    {KeyMatch::digits(), "0123456789", "append a digit", type_digit},
    {KeyMatch::ordinary('-'), "-", "change the sign", negate},
    {KeyMatch::extended(scan::left), k_left_text, "remove the last digit", drop_digit},
    {KeyMatch::ordinary(key::tab), "TAB", "edit the bits", to_binary},
    {KeyMatch::ordinary(key::space), "SPACE", "in a search run: leave the value and go on", skip,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::del), "DEL", "set the new value to 0", clear_value},
    {KeyMatch::ordinary(key::backspace), "BCKSPC", "set the new value to 0", clear_value},
    {KeyMatch::ordinary(key::enter), "ENTER", "store the new value", commit_value},
    {KeyMatch::none(), "P", "in a search run: stop or start asking at each hit", nullptr},
    {KeyMatch::ordinary(key::esc), "ESC", "leave without storing", cancel},
    {KeyMatch::letter('q'), "Q", "quit (asks to save changes)", quit},
    {KeyMatch::extended(scan::f1), "F1", "help", help},
    {KeyMatch::extended(scan::f2), "F2", "the keys of the editor on the bottom row", decimal_legend,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::f3), "F3", "save the map under a name you confirm", save,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::f5), "F5", "search, or search and replace", start_search,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::up), "", "draw the editor again", redraw},
    {KeyMatch::extended(scan::down), "", "draw the editor again", redraw},
    {KeyMatch::extended(scan::right), "", "draw the editor again", redraw},
};

// Binary editing's keys, in the order of its F2 legend.
const KeyRow<ValueEditor> ValueEditor::k_binary_keys[] = {
    {KeyMatch::ordinary('0'), "0", "set the bit under the cursor to 0 or 1", type_bit},
    {KeyMatch::ordinary('1'), "1", "set the bit under the cursor to 0 or 1", type_bit,
     LegendJoin::same_group},
    {KeyMatch::ordinary('-'), "-", "change the sign", negate},
    {KeyMatch::extended(scan::left), k_left_text, "move the bit cursor", bit_left},
    {KeyMatch::extended(scan::right), k_right_text, "move the bit cursor", bit_right,
     LegendJoin::same_group},
    {KeyMatch::ordinary(key::tab), "TAB", "back to the decimal number", to_decimal},
    {KeyMatch::ordinary(key::space), "SPACE", "toggle the bit under the cursor", flip_bit},
    {KeyMatch::extended(scan::del), "DEL", "set the new value to 0", clear_value},
    {KeyMatch::ordinary(key::backspace), "BCKSPC", "set the new value to 0", clear_value},
    {KeyMatch::ordinary(key::enter), "ENTER", "store the new value", commit_value},
    {KeyMatch::ordinary(key::esc), "ESC", "leave without storing", cancel},
    {KeyMatch::letter('q'), "Q", "quit (asks to save changes)", quit},
    {KeyMatch::extended(scan::f1), "F1", "help", help_then_draw},
    {KeyMatch::extended(scan::f2), "F2", "the keys of the editor on the bottom row", binary_legend,
     LegendJoin::same_group},
    {KeyMatch::extended(scan::f3), "F3", "save the map under a name you confirm", save_then_draw,
     LegendJoin::same_group},
};

ValueEditor::Step ValueEditor::prompt_decimal() {
  const Key k = con_.wait_key();
  ps_.last_key = k;
  if (k.is_letter('p')) {
    // Switching to automatic does not drop the hit on screen: control falls through to the commit
    // step with the value as edited so far. Where prompting is on afterwards, the prompt is drawn
    // afresh instead.
    if (search_context())
      ps_.edit_mode = ps_.edit_mode == EditMode::prompt ? EditMode::automatic : EditMode::prompt;
    if (ps_.edit_mode == EditMode::prompt || !search_context())
      return Step::start;
  }
  if (!prompting())
    return Step::commit;
  // Blanked after the key is read, so a message stays readable until then, and before the handler
  // runs, so that what it draws is kept.
  blank_messages();
  return dispatch(k_decimal_keys, k, Step::poll, Step::redraw);
}
ValueEditor::Step ValueEditor::binary_editing() {
  next_ = Step::binary;
  // Begins with a redraw, so the value is cut to sixteen bits before any handler touches a bit.
  for (KeyNext next = KeyNext::redraw; next != KeyNext::leave;) {
    if (next == KeyNext::redraw)
      draw_binary();
    show_bit_name();
    const Key k = con_.wait_key();
    ps_.last_key = k;
    blank_messages();
    const auto* row = find_key_row<ValueEditor>(k_binary_keys, k);
    next = row != nullptr ? row->handler(*this, k) : KeyNext::stay;
  }
  return next_;
}
std::vector<KeyLine> ValueEditor::key_lines(bool binary) {
  // The qualified name is needed because this member hides the namespace's function of the same
  // name.
  return binary ? quarrix::key_lines<ValueEditor>(k_binary_keys)
                : quarrix::key_lines<ValueEditor>(k_decimal_keys);
}

KeyNext ValueEditor::decimal_legend(ValueEditor& e, const Key&) {
  show_legend(e.con_, key_legend<ValueEditor>(k_decimal_keys));
  return KeyNext::redraw;
}

KeyNext ValueEditor::binary_legend(ValueEditor& e, const Key&) {
  show_legend(e.con_, key_legend<ValueEditor>(k_binary_keys));
  return KeyNext::redraw;
}

}  // namespace quarrix::value_editing

namespace quarrix {

std::vector<KeyLine> value_editor_key_lines(bool binary) {
  return value_editing::ValueEditor::key_lines(binary);
}

}  // namespace quarrix
