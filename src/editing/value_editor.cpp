/*
 * Gives one field of a map object a new value, typed by the user or proposed by a search, and
 * writes it through ps.doc once it fits the field's range. A session is a loop over steps: run()
 * draws the prompt, reads keys in decimal or binary editing and passes through commit(), which
 * ends the session or sends a refused value back for correction. Automatic hits commit directly
 * without that loop, unless a typed-ahead P turns prompting on. Both ways share ps, which says
 * what is being edited and holds the run's counts and the last key.
 */
#include "editing/value_editor.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_layout.h"
#include "console/screen_rows.h"
#include "document/field_catalogue.h"
#include "editing/value_editor_run.h"
#include "evaluator/number_text.h"
#include "state/program_exit.h"
#include "state/program_state.h"

namespace quarrix {

// The span is 256 to the power of the width: 65536 for two bytes, so -32768..32767 signed and
// 0..65535 unsigned. The shift is done in 64 bits because the span of four bytes, 4294967296, does
// not fit in 32.
FieldRange field_range(int width, bool is_signed) {
  const std::int64_t span = std::int64_t{1} << (8 * width);
  return is_signed ? FieldRange{-span / 2, span / 2 - 1} : FieldRange{0, span - 1};
}

std::string bit_text(std::int64_t v) {
  if (v > 65535 || v < -65535)
    return std::string(16, '*');
  // Adding 65536 gives the low sixteen bits of the two's complement: -1 becomes 65535, sixteen
  // ones, and -65535 becomes 1, the same digits as for 1 itself.
  std::uint32_t bits = static_cast<std::uint32_t>(v < 0 ? 65536 + v : v);
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, bits >>= 1)
    text[static_cast<std::size_t>(i)] = (bits & 1) ? '1' : '0';
  return text;
}

// Each character doubles what came before, so "101" gives 5. Anything but '1' counts as 0, so the
// asterisks of bit_text read as 0. The sign is not recovered: the text of -1 reads as 65535.
std::int64_t value_of_bit_text(const std::string& text) {
  std::int64_t v = 0;
  for (char c : text)
    v = 2 * v + (c == '1' ? 1 : 0);
  return v;
}

}  // namespace quarrix

namespace quarrix::value_editing {

namespace {

// Blanks after the new value up to 13 columns; a proposed value of the search may be
// wider than any typed one.
std::string padding(int length) {
  // The test keeps the count from going negative, which as a size_t would be an enormous length.
  return std::string(static_cast<std::size_t>(length < 12 ? 12 - length : 0), ' ');
}

int text_length(std::int64_t v) {
  return static_cast<int>(number_text(static_cast<double>(v), 15).size());
}

bool in_field_range(const ProgramState& ps, std::int64_t value) {
  const FieldInfo& info = field_info(ps.current_type, ps.current_field);
  const FieldRange range = field_range(info.width, info.is_signed);
  return value <= range.highest && value >= range.lowest;
}

// A changed value in the field's range: the prompt rows blanked in the change's colours,
// the value committed and counted.
void commit_change(ProgramState& ps, std::int64_t new_value) {
  // The caller has already compared the value and checked its range; nothing here tests it again
  // before the cast to 32 bits.
  ps.console.set_colours(colour::yellow, colour::black);
  ps.console.blank(k_prompt_row, 1, 2 * k_screen_cols);
  ps.doc.commit_field(ps.current_type, ps.current_object, ps.object_fields, ps.current_field,
                      static_cast<std::int32_t>(new_value));
  ++ps.run.changed_count;
}

}  // namespace

// Equality comes before the range, so an untouched value counts as the same even if the range
// would not hold it. Each call adds to exactly one of the three counts. An out-of-range value is
// dropped without a message, and the prompt rows are left alone.
EditorEnd commit_at_once(ProgramState& ps, std::int64_t present, std::int64_t new_value) {
  if (new_value == present) {
    ps.console.blank(k_prompt_row, 1, 2 * k_screen_cols);
    ++ps.run.same_count;
    return EditorEnd::unchanged;
  }
  if (!in_field_range(ps, new_value)) {
    ++ps.run.out_of_range_count;
    return EditorEnd::out_of_range;
  }
  commit_change(ps, new_value);
  return EditorEnd::committed;
}

// False means that P was typed ahead: prompting is now on and nothing is committed, so the caller
// can open the editor on this same hit. Any other key is only kept in ps.last_key and does not
// hold up the commit.
bool automatic_hit(ProgramState& ps, std::int64_t new_value) {
  if (ps.console.poll_sees_nothing()) {
    ps.last_key = Key{};
  } else {
    const std::optional<Key> polled = ps.console.poll_key();
    ps.last_key = polled.value_or(Key{});
    if (polled && polled->is_letter('p')) {
      ps.edit_mode = EditMode::prompt;
      return false;
    }
  }
  commit_at_once(ps, ps.object_fields[ps.current_field], new_value);
  return true;
}

// Each step chooses the next, and the loop ends only at Step::done. Redraw leads to poll without
// drawing the labels of start() again.
EditorEnd ValueEditor::run() {
  Step step = Step::start;
  for (;;) {
    switch (step) {
      case Step::start:
        start();
        step = Step::poll;
        break;
      case Step::redraw:
        redraw_decimal();
        step = Step::poll;
        break;
      case Step::poll:
        step = prompt_decimal();
        break;
      case Step::binary:
        step = binary_editing();
        break;
      case Step::commit:
        step = commit();
        break;
      case Step::done:
        return end_;
    }
  }
}

void ValueEditor::write_bit_texts() {
  con_.set_colours(colour::light_grey, colour::black);
  con_.write_at(k_prompt_row, 45, bit_text(present_));
  con_.end_line();
  con_.write_at(k_second_prompt_row, 45, bit_text(new_value_));
  con_.end_line();
  if (search_context() && ps_.edit_mode == EditMode::prompt)
    con_.blank(k_note_row, 1, k_screen_cols);
}

void ValueEditor::start() {
  // The cursor counts digits from the left, 1 to 16, so 16 is bit 0. Redraw does not reset it, so
  // Tab to decimal and back returns to the same bit.
  bit_cursor_ = 16;
  con_.set_colours(colour::white, colour::black);
  con_.blank(k_prompt_row, 1, 2 * k_screen_cols);
  con_.write_at(k_prompt_row, 4, "Present Value =");
  con_.write_at(k_second_prompt_row, 4, "New Value     =");
  con_.write_at(k_prompt_row, 20, screen_number(static_cast<double>(present_)), colour::light_green,
                colour::red);
  con_.end_line();
  con_.write_at(k_second_prompt_row, 20, screen_number(static_cast<double>(new_value_)),
                colour::light_grey, colour::black);
  con_.end_line();
  con_.set_colours(colour::white, colour::black);
  con_.write_at(k_prompt_row, 33, "in binary = ");
  con_.write_at(k_second_prompt_row, 33, "in binary = ");
  write_bit_texts();
}

void ValueEditor::redraw_decimal() {
  const int length = text_length(new_value_);
  con_.set_colours(colour::white, colour::black);
  // The padding wipes digits left by a longer number, as when 1234 shrinks to 123. It goes out
  // before the underscore, which it would otherwise cover.
  con_.write_at(k_second_prompt_row, 20,
                screen_number(static_cast<double>(new_value_)) + padding(length));
  con_.write_at(k_second_prompt_row, 20 + length, "_");
  write_bit_texts();
}

void ValueEditor::blank_messages() {
  con_.blank(k_range_row, 1, 4 * k_screen_cols);
}

// Clears the rows below the prompt too, so no message outlives the editor, and adds to none of the
// counts in ps.run.
ValueEditor::Step ValueEditor::leave_with_esc() {
  con_.set_colours(colour::black, colour::black);
  con_.blank(k_prompt_row, 1, 5 * k_screen_cols);
  return finish(EditorEnd::cancelled);
}

void ValueEditor::draw_binary() {
  // Sixteen digits cannot show a larger value, and bit_text would give asterisks with no bits to
  // edit. 70000 becomes 0 here and is still 0 when Tab goes back to decimal.
  if (new_value_ > 65535 || new_value_ < -65535)
    new_value_ = 0;
  const int length = text_length(new_value_);
  con_.set_colours(colour::light_grey, colour::black);
  con_.write_at(k_second_prompt_row, 20 + length, " ");
  con_.write_at(k_second_prompt_row, 20,
                screen_number(static_cast<double>(new_value_)) + padding(length));
  con_.set_colours(colour::white, colour::black);
  const std::string bits = bit_text(new_value_);
  con_.write_at(k_second_prompt_row, 45, bits);
  con_.end_line();
  // The caret carries the bit's number: cursor 16 gives "^0" at column 60, cursor 1 gives "^15" at
  // column 45. The blanks after it wipe a caret that stood further right.
  std::string caret = "^";
  caret += std::to_string(16 - bit_cursor_);
  caret.append(18, ' ');
  con_.write_at(k_range_row, 44 + bit_cursor_, caret);
  // Drawn after the full row of digits, which would otherwise paint over the highlight.
  con_.write_at(k_second_prompt_row, 44 + bit_cursor_,
                bits.substr(static_cast<std::size_t>(bit_cursor_ - 1), 1), colour::light_green,
                colour::red);
  con_.end_line();
  con_.set_colours(colour::light_grey, colour::black);
}

void ValueEditor::put_bit(char digit) {
  const int bit_number = 16 - bit_cursor_;
  const std::int64_t bit = std::int64_t{1} << bit_number;
  const FieldRange range = field_range(width_, signed_);
  const bool in_range = new_value_ >= range.lowest && new_value_ <= range.highest;
  std::int64_t v = digit == '1' ? (new_value_ | bit) : (new_value_ & ~bit);
  const int field_bits = 8 * width_;
  // Folds the result back into the signed range, so that setting the top bit makes the value
  // negative: in a two-byte field 0 with bit 15 set is 32768, which becomes -32768. A bit above
  // the field's width is not folded away: 5 with bit 8 set in a one-byte field stays 261, and
  // commit() refuses it.
  if (signed_ && in_range && bit_number < field_bits) {
    const std::int64_t span = std::int64_t{1} << field_bits;
    v &= span - 1;
    if (v >= span / 2)
      v -= span;
  }
  new_value_ = v;
}

void ValueEditor::show_bit_name() {
  if (search_context() || !is_flag_field(ps_.current_type, ps_.current_field))
    return;
  con_.write_at(k_note_row, 4,
                flag_bit_text(ps_.current_type, ps_.current_field,
                              static_cast<std::int32_t>(new_value_), 16 - bit_cursor_),
                colour::light_cyan, colour::black);
  con_.set_colours(colour::light_grey, colour::black);
}

// Turns a handler's answer into the next step. A key without a row changes nothing, and on leave
// the step comes from next_, which the handler has set.
ValueEditor::Step ValueEditor::dispatch(std::span<const KeyRow<ValueEditor>> table,
                                        const Key& k,
                                        Step stay_step,
                                        Step redraw_step) {
  const auto* row = find_key_row(table, k);
  switch (row != nullptr ? row->handler(*this, k) : KeyNext::stay) {
    case KeyNext::stay:
      return stay_step;
    case KeyNext::redraw:
      return redraw_step;
    case KeyNext::leave:
      break;
  }
  return next_;
}

// The message stays up while the editor waits, until prompt_decimal blanks it at the next key.
void ValueEditor::show_range_message(const FieldRange& range) {
  con_.write_at(k_range_row, 1,
                "   * The largest possible numeric range for this item is:", colour::yellow,
                colour::black);
  con_.end_line();
  con_.write_at(k_message_row, 4, "  from:  ");
  con_.set_colours(colour::light_grey, colour::black);
  con_.write(screen_number(static_cast<double>(range.lowest)));
  con_.set_colours(colour::yellow, colour::black);
  con_.write("      to:  ");
  con_.set_colours(colour::light_grey, colour::black);
  con_.write(screen_number(static_cast<double>(range.highest)));
}

ValueEditor::Step ValueEditor::commit() {
  // Without prompting nobody is there to correct a refused value, so the hit is settled in one go,
  // with no message and no return to typing.
  if (!prompting())
    return finish(commit_at_once(ps_, present_, new_value_));
  if (new_value_ == present_) {
    con_.blank(k_prompt_row, 1, 2 * k_screen_cols);
    if (search_context()) {
      ++ps_.run.same_count;
      return finish(EditorEnd::unchanged);
    }
    // Only the browser needs the object drawn again; a search run counts the outcome instead.
    ps_.screens.show_object(ps_);
    return finish(EditorEnd::unchanged);
  }
  const FieldRange range = field_range(width_, signed_);
  if (new_value_ > range.highest || new_value_ < range.lowest) {
    if (search_context())
      ++ps_.run.out_of_range_count;
    show_range_message(range);
    // Back to decimal editing with the refused value still in place, also when Enter was pressed
    // in binary editing.
    return Step::redraw;
  }
  con_.set_colours(colour::yellow, colour::black);
  con_.blank(k_prompt_row, 1, 2 * k_screen_cols);
  ps_.doc.commit_field(ps_.current_type, ps_.current_object, ps_.object_fields, ps_.current_field,
                       static_cast<std::int32_t>(new_value_));
  if (search_context()) {
    ++ps_.run.changed_count;
    return finish(EditorEnd::committed);
  }
  ps_.screens.show_object(ps_);
  return finish(EditorEnd::committed);
}

}  // namespace quarrix::value_editing

namespace quarrix {

namespace {

using value_editing::EditorEnd;
using value_editing::ValueEditor;

// The hit step always runs in search context; the browser's context comes back after it,
// also when the step leaves through quit_program.
class SearchContext {
 public:
  // The old context is copied in the initialiser list, before the body overwrites it.
  explicit SearchContext(ProgramState& ps) : ps_(ps), saved_(ps.edit_context) {
    ps_.edit_context = EditContext::search;
  }
  SearchContext(const SearchContext&) = delete;
  SearchContext& operator=(const SearchContext&) = delete;
  ~SearchContext() { ps_.edit_context = saved_; }

 private:
  ProgramState& ps_;
  EditContext saved_;
};

}  // namespace

EditOutcome edit_field(ProgramState& ps) {
  // An object that the end of the map cuts has nothing to write to.
  if (!ps.doc.object_complete(ps.current_type, ps.current_object)) {
    ps.console.write_at(k_message_row, 1,
                        std::string(" * This ") + std::string(type_name_lower(ps.current_type)) +
                            " is cut off by the end of the map: it cannot be edited.",
                        colour::yellow, colour::black);
    return EditOutcome::back_to_browser;
  }
  ps.edit_context = EditContext::browser;
  // Starts from the field's own value, so Enter straight away ends as unchanged. Every ending but
  // F5 returns to the browser.
  ValueEditor editor(ps, ps.object_fields[ps.current_field]);
  return editor.run() == EditorEnd::start_search ? EditOutcome::start_search
                                                 : EditOutcome::back_to_browser;
}

void edit_field_for_hit(ProgramState& ps, std::int64_t proposed_value) {
  // Nothing an automatic hit does reads the context, and it takes no key but a P typed
  // ahead, which starts the editor: the run's every hit, without building one.
  if (ps.edit_mode == EditMode::automatic && value_editing::automatic_hit(ps, proposed_value))
    return;
  SearchContext context(ps);
  ValueEditor editor(ps, proposed_value);
  // The ending is not needed here: the counts in ps.run already tell how the hit went.
  editor.run();
}

// All conditions are tested before the first change, so after false the caller can pass the same
// value to edit_field_for_hit, which counts it as the same or out of range where that applies.
bool commit_plain_automatic_hit(ProgramState& ps, std::int64_t proposed_value) {
  if (ps.edit_mode != EditMode::automatic || !ps.console.poll_sees_nothing() ||
      proposed_value == ps.object_fields[ps.current_field] ||
      !value_editing::in_field_range(ps, proposed_value))
    return false;
  // What automatic_hit does when its read finds nothing and commit_at_once changes the value.
  ps.last_key = Key{};
  value_editing::commit_change(ps, proposed_value);
  return true;
}

}  // namespace quarrix
