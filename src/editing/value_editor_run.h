#pragma once

// One run of the value editor, shared by value_editor.cpp (drawing, commit, the ways in)
// and value_editor_keys.cpp (its key tables).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "console/colours.h"
#include "console/key_table.h"
#include "console/screen_rows.h"
#include "document/field_catalogue.h"
#include "document/flag_names.h"
#include "editing/value_editor.h"
#include "evaluator/number_text.h"
#include "state/program_state.h"

namespace quarrix::value_editing {

enum class EditorEnd { committed, unchanged, out_of_range, skipped, cancelled, start_search };

// Blanks after the new value up to 13 columns; a proposed value of the search may be
// wider than any typed one.
inline std::string padding(int length) {
  return std::string(static_cast<std::size_t>(length < 12 ? 12 - length : 0), ' ');
}

inline int text_length(std::int64_t v) {
  return static_cast<int>(number_text(static_cast<double>(v), 15).size());
}

// One run of the value editor over field current_field of the object on screen.
class ValueEditor {
 public:
  ValueEditor(ProgramState& ps, std::int64_t new_value)
      : ps_(ps),
        con_(ps.console),
        new_value_(new_value),
        present_(ps.doc.object_fields[ps.current_field]),
        width_(field_width(ps.current_type, ps.current_field)),
        signed_(field_signed(ps.current_type, ps.current_field)) {}

  EditorEnd run() {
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
          step = poll_decimal();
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

 private:
  enum class Step { start, redraw, poll, binary, commit, done };

  bool search_context() const { return ps_.edit_context == EditContext::search; }
  bool prompting() const { return !search_context() || ps_.edit_mode != EditMode::automatic; }

  Step finish(EditorEnd end) {
    end_ = end;
    return Step::done;
  }

  void write_bit_texts() {
    con_.set_colours(colour::light_grey, colour::black);
    con_.write_at(19, 45, bit_text(present_));
    con_.end_line();
    con_.write_at(20, 45, bit_text(new_value_));
    con_.end_line();
    if (search_context() && ps_.edit_mode == EditMode::prompt)
      con_.blank(23, 1, k_screen_cols);
  }

  void start() {
    bit_cursor_ = 16;
    if (!prompting())
      return;  // an automatic hit shows no prompt
    con_.set_colours(colour::white, colour::black);
    con_.blank(19, 1, 2 * k_screen_cols);
    con_.write_at(19, 4, "Present Value =");
    con_.write_at(20, 4, "New Value     =");
    con_.write_at(19, 20, screen_number(static_cast<double>(present_)), colour::light_green,
                  colour::red);
    con_.end_line();
    con_.write_at(20, 20, screen_number(static_cast<double>(new_value_)), colour::light_grey,
                  colour::black);
    con_.end_line();
    con_.set_colours(colour::white, colour::black);
    con_.write_at(19, 33, "in binary = ");
    con_.write_at(20, 33, "in binary = ");
    write_bit_texts();
  }

  void redraw_decimal() {
    const int length = text_length(new_value_);
    con_.set_colours(colour::white, colour::black);
    con_.write_at(20, 20, screen_number(static_cast<double>(new_value_)) + padding(length));
    con_.write_at(20, 20 + length, "_");
    write_bit_texts();
  }

  void blank_messages() { con_.blank(21, 1, 4 * k_screen_cols); }

  Step leave_with_esc() {
    con_.set_colours(colour::black, colour::black);
    con_.blank(19, 1, 5 * k_screen_cols);
    return finish(EditorEnd::cancelled);
  }

  // The next key of decimal editing. An automatic hit is taken here, without a call (it
  // is the search run's every hit): only a P typed meanwhile stops it, back to prompting.
  Step poll_decimal() {
    if (prompting())
      return prompt_decimal();
    const std::optional<Key> polled = con_.poll_key();
    ps_.last_key = polled.value_or(Key{});
    if (polled && polled->is_letter('p')) {
      ps_.edit_mode = EditMode::prompt;
      return Step::start;
    }
    return Step::commit;
  }
  // A key waited for; P switches a search run to automatic (or starts again).
  Step prompt_decimal();

  void draw_binary() {
    if (new_value_ > 65535 || new_value_ < -65535)
      new_value_ = 0;
    const int length = text_length(new_value_);
    con_.set_colours(colour::light_grey, colour::black);
    con_.write_at(20, 20 + length, " ");
    con_.write_at(20, 20, screen_number(static_cast<double>(new_value_)) + padding(length));
    con_.set_colours(colour::white, colour::black);
    const std::string bits = bit_text(new_value_);
    con_.write_at(20, 45, bits);
    con_.end_line();
    std::string caret = "^";
    caret += std::to_string(16 - bit_cursor_);
    caret.append(18, ' ');
    con_.write_at(21, 44 + bit_cursor_, caret);
    con_.write_at(20, 44 + bit_cursor_, bits.substr(static_cast<std::size_t>(bit_cursor_ - 1), 1),
                  colour::light_green, colour::red);
    con_.end_line();
    con_.set_colours(colour::light_grey, colour::black);
  }

  // The bits are those of the value's own two's complement, so the bits beyond the
  // sixteen shown keep theirs; in a signed field the sign follows the field's top bit.
  void put_bit(char digit) {
    const int bit_number = 16 - bit_cursor_;
    const std::int64_t bit = std::int64_t{1} << bit_number;
    const FieldRange range = field_range(width_, signed_);
    const bool in_range = new_value_ >= range.lowest && new_value_ <= range.highest;
    std::int64_t v = digit == '1' ? (new_value_ | bit) : (new_value_ & ~bit);
    const int field_bits = 8 * width_;
    if (signed_ && in_range && bit_number < field_bits) {
      const std::int64_t span = std::int64_t{1} << field_bits;
      v &= span - 1;
      if (v >= span / 2)
        v -= span;
    }
    new_value_ = v;
  }

  // Row 23 names the bit under the cursor of a flag field; in a search run the row
  // belongs to the run.
  void show_bit_name() {
    if (search_context() || !is_flag_field(ps_.current_type, ps_.current_field))
      return;
    con_.write_at(23, 4,
                  flag_bit_text(ps_.current_type, ps_.current_field,
                                static_cast<std::int32_t>(new_value_), 16 - bit_cursor_),
                  colour::light_cyan, colour::black);
    con_.set_colours(colour::light_grey, colour::black);
  }

  Step binary_editing();

  // The key's row of `table`: stay is `stay_step`, redraw is `redraw_step`, leave is the
  // step the handler chose; a key of no row stays.
  Step dispatch(std::span<const KeyRow<ValueEditor>> table,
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

  // ---- the keys of decimal and binary editing (the tables follow the class) ----

  KeyNext leave_to(Step step) {
    next_ = step;
    return KeyNext::leave;
  }
  static KeyNext quit(ValueEditor& e, const Key&) { e.ps_.screens.quit(e.ps_); }
  static KeyNext negate(ValueEditor& e, const Key&) {
    e.new_value_ = -e.new_value_;
    return KeyNext::redraw;
  }
  static KeyNext clear_value(ValueEditor& e, const Key&) {
    e.new_value_ = 0;
    return KeyNext::redraw;
  }
  static KeyNext commit_value(ValueEditor& e, const Key&) { return e.leave_to(Step::commit); }
  static KeyNext cancel(ValueEditor& e, const Key&) { return e.leave_to(e.leave_with_esc()); }
  // Space: the search's skip; in the browser nothing (decimal) or the bit flipped (binary).
  static KeyNext skip(ValueEditor& e, const Key&) {
    if (!e.search_context())
      return KeyNext::stay;
    ++e.ps_.run.skipped_count;
    return e.leave_to(e.finish(EditorEnd::skipped));
  }
  static KeyNext help(ValueEditor& e, const Key&) {
    e.ps_.screens.show_help(e.ps_);
    return KeyNext::stay;
  }
  static KeyNext save(ValueEditor& e, const Key&) {
    if (!e.search_context())
      e.ps_.screens.save_map_as(e.ps_);
    return KeyNext::stay;
  }
  static KeyNext redraw(ValueEditor&, const Key&) { return KeyNext::redraw; }

  static KeyNext type_digit(ValueEditor& e, const Key& k) {
    if (e.new_value_ >= 10000000 || e.new_value_ <= -10000000)
      return KeyNext::stay;
    const int digit = k.code - '0';
    e.new_value_ = e.new_value_ < 0 ? 10 * e.new_value_ - digit : 10 * e.new_value_ + digit;
    return KeyNext::redraw;
  }
  static KeyNext drop_digit(ValueEditor& e, const Key&) {
    e.new_value_ /= 10;  // C++ division truncates toward zero: the sign stays
    return KeyNext::redraw;
  }
  static KeyNext to_binary(ValueEditor& e, const Key&) { return e.leave_to(Step::binary); }
  static KeyNext decimal_legend(ValueEditor& e, const Key&);
  static KeyNext start_search(ValueEditor& e, const Key&) {
    if (e.search_context())
      return KeyNext::stay;
    return e.leave_to(e.finish(EditorEnd::start_search));
  }

  static KeyNext flip_bit(ValueEditor& e, const Key& k) {
    if (e.search_context())
      return skip(e, k);
    const char bit = bit_text(e.new_value_)[static_cast<std::size_t>(e.bit_cursor_ - 1)];
    e.put_bit(bit == '1' ? '0' : '1');
    return KeyNext::redraw;
  }
  static KeyNext type_bit(ValueEditor& e, const Key& k) {
    e.put_bit(static_cast<char>(k.code));
    return KeyNext::redraw;
  }
  static KeyNext to_decimal(ValueEditor& e, const Key&) { return e.leave_to(Step::redraw); }
  static KeyNext bit_left(ValueEditor& e, const Key&) {
    e.bit_cursor_ = e.bit_cursor_ == 1 ? 16 : e.bit_cursor_ - 1;
    return KeyNext::redraw;
  }
  static KeyNext bit_right(ValueEditor& e, const Key&) {
    e.bit_cursor_ = e.bit_cursor_ == 16 ? 1 : e.bit_cursor_ + 1;
    return KeyNext::redraw;
  }
  static KeyNext binary_legend(ValueEditor& e, const Key&);
  // In binary editing F1 and F3 draw the bits again: the caret row went with the key's
  // blanking.
  static KeyNext help_then_draw(ValueEditor& e, const Key& k) {
    help(e, k);
    return KeyNext::redraw;
  }
  static KeyNext save_then_draw(ValueEditor& e, const Key& k) {
    save(e, k);
    return KeyNext::redraw;
  }

  static const KeyRow<ValueEditor> k_decimal_keys[];
  static const KeyRow<ValueEditor> k_binary_keys[];

  void show_range_message(const FieldRange& range) {
    con_.write_at(21, 1,
                  "   * The largest possible numeric range for this item is:", colour::yellow,
                  colour::black);
    con_.end_line();
    con_.write_at(22, 4, "  from:  ");
    con_.set_colours(colour::light_grey, colour::black);
    con_.write(screen_number(static_cast<double>(range.lowest)));
    con_.set_colours(colour::yellow, colour::black);
    con_.write("      to:  ");
    con_.set_colours(colour::light_grey, colour::black);
    con_.write(screen_number(static_cast<double>(range.highest)));
  }

  Step commit() {
    if (new_value_ == present_) {
      con_.blank(19, 1, 2 * k_screen_cols);
      if (search_context()) {
        ++ps_.run.same_count;
        return finish(EditorEnd::unchanged);
      }
      ps_.screens.show_object(ps_);
      return finish(EditorEnd::unchanged);
    }
    const FieldRange range = field_range(width_, signed_);
    if (new_value_ > range.highest || new_value_ < range.lowest) {
      if (search_context())
        ++ps_.run.out_of_range_count;
      if (!prompting())
        return finish(EditorEnd::out_of_range);
      show_range_message(range);
      return Step::redraw;
    }
    con_.set_colours(colour::yellow, colour::black);
    con_.blank(19, 1, 2 * k_screen_cols);
    ps_.doc.commit_field(ps_.current_type, ps_.current_object, ps_.current_field,
                         static_cast<std::int32_t>(new_value_));
    if (search_context()) {
      ++ps_.run.changed_count;
      return finish(EditorEnd::committed);
    }
    ps_.screens.show_object(ps_);
    return finish(EditorEnd::committed);
  }

  ProgramState& ps_;
  TextConsole& con_;
  std::int64_t new_value_;
  const std::int64_t present_;
  const int width_;
  const bool signed_;
  int bit_cursor_ = 16;
  EditorEnd end_ = EditorEnd::cancelled;
  Step next_ = Step::poll;  // where a key's handler leaves to
};

}  // namespace quarrix::value_editing
