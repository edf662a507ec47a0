#include "editing/value_editor.h"

#include <cstdlib>
#include <string>

#include "console/colours.h"
#include "console/glyphs.h"
#include "console/screen_rows.h"
#include "document/field_catalogue.h"
#include "document/flag_names.h"
#include "evaluator/number_text.h"
#include "state/program_exit.h"
#include "state/program_state.h"

namespace quarrix {

FieldRange field_range(int width, bool is_signed) {
  const std::int64_t span = std::int64_t{1} << (8 * width);
  return is_signed ? FieldRange{-span / 2, span / 2 - 1} : FieldRange{0, span - 1};
}

std::string bit_text(std::int64_t v) {
  if (v > 65535 || v < -65535)
    return std::string(16, '*');
  std::uint32_t bits = static_cast<std::uint32_t>(v < 0 ? 65536 + v : v);
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, bits >>= 1)
    text[static_cast<std::size_t>(i)] = (bits & 1) ? '1' : '0';
  return text;
}

std::int64_t value_of_bit_text(const std::string& text) {
  std::int64_t v = 0;
  for (char c : text)
    v = 2 * v + (c == '1' ? 1 : 0);
  return v;
}

namespace {

enum class EditorEnd { committed, unchanged, out_of_range, skipped, cancelled, start_search };

std::string decimal_legend() {
  return std::string("0123456789  -  ") + k_arrow_left +
         "  TAB SPACE  DEL  BCKSPC  ENTER  P  ESC  Q  F1 F2 F3 F5";
}

std::string binary_legend() {
  return std::string("0 1  -  ") + k_arrow_left + ' ' + k_arrow_right +
         "  TAB  SPACE  DEL  BCKSPC  ENTER  ESC  Q  F1 F2 F3";
}

// Blanks after the new value up to 13 columns; a proposed value of the search may be
// wider than any typed one.
std::string padding(int length) {
  return std::string(static_cast<std::size_t>(length < 12 ? 12 - length : 0), ' ');
}

int text_length(std::int64_t v) {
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

  Step poll_decimal() {
    std::optional<Key> polled;
    if (prompting()) {
      polled = con_.wait_key();
    } else {
      polled = con_.poll_key();
    }
    ps_.last_key = polled.value_or(Key{});
    if (polled && polled->is_letter('p')) {
      if (search_context())
        ps_.edit_mode = ps_.edit_mode == EditMode::prompt ? EditMode::automatic : EditMode::prompt;
      if (ps_.edit_mode == EditMode::prompt || !search_context())
        return Step::start;
    }
    if (!prompting())
      return Step::commit;
    const Key k = *polled;
    blank_messages();

    if (k.is_letter('q'))
      ps_.screens.quit(ps_);
    if (k.is('-')) {
      new_value_ = -new_value_;
      return Step::redraw;
    }
    if (k.is(key::enter))
      return Step::commit;
    if (k.is(key::esc))
      return leave_with_esc();
    if (k.is(key::space)) {
      if (!search_context())
        return Step::poll;
      ++ps_.run.skipped_count;
      return finish(EditorEnd::skipped);
    }
    if (k.is(key::backspace) || k.is_ext(scan::del)) {
      new_value_ = 0;
      return Step::redraw;
    }
    if (k.is(key::tab))
      return Step::binary;
    if (!k.extended && k.code >= '0' && k.code <= '9') {
      if (new_value_ >= 10000000 || new_value_ <= -10000000)
        return Step::poll;
      const int digit = k.code - '0';
      new_value_ = new_value_ < 0 ? 10 * new_value_ - digit : 10 * new_value_ + digit;
      return Step::redraw;
    }
    if (k.is_ext(scan::f1))
      ps_.screens.show_help(ps_);  // and no other rule takes F1
    if (k.is_ext(scan::f2)) {
      show_legend(ps_.console, decimal_legend());
      return Step::redraw;
    }
    if (k.is_ext(scan::f3)) {
      if (!search_context())
        ps_.screens.save_map_as(ps_);
      return Step::poll;
    }
    if (k.is_ext(scan::f5)) {
      if (search_context())
        return Step::poll;
      return finish(EditorEnd::start_search);
    }
    if (k.is_ext(scan::left)) {
      new_value_ /= 10;  // C++ division truncates toward zero: the sign stays
      return Step::redraw;
    }
    if (k.is_ext(scan::up) || k.is_ext(scan::down) || k.is_ext(scan::right))
      return Step::redraw;
    return Step::poll;
  }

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

  Step binary_editing() {
    bool draw = true;
    for (;;) {
      if (draw)
        draw_binary();
      draw = true;
      show_bit_name();
      const Key k = con_.wait_key();
      ps_.last_key = k;
      blank_messages();

      if (k.is_letter('q'))
        ps_.screens.quit(ps_);
      if (k.is(key::space)) {
        if (search_context()) {
          ++ps_.run.skipped_count;
          return finish(EditorEnd::skipped);
        }
        put_bit(bit_text(new_value_)[static_cast<std::size_t>(bit_cursor_ - 1)] == '1' ? '0' : '1');
      } else if (k.is('-')) {
        new_value_ = -new_value_;
      } else if (k.is(key::enter)) {
        return Step::commit;
      } else if (k.is(key::esc)) {
        return leave_with_esc();
      } else if (k.is(key::backspace) || k.is_ext(scan::del)) {
        new_value_ = 0;
      } else if (k.is(key::tab)) {
        return Step::redraw;
      } else if (k.is('0') || k.is('1')) {
        put_bit(static_cast<char>(k.code));
      } else if (k.is_ext(scan::f1)) {
        // The caret row went with the key's blanking; draw it again after the help.
        ps_.screens.show_help(ps_);
      } else if (k.is_ext(scan::f2)) {
        show_legend(ps_.console, binary_legend());
      } else if (k.is_ext(scan::f3)) {
        if (!search_context())
          ps_.screens.save_map_as(ps_);
      } else if (k.is_ext(scan::left)) {
        bit_cursor_ = bit_cursor_ == 1 ? 16 : bit_cursor_ - 1;
      } else if (k.is_ext(scan::right)) {
        bit_cursor_ = bit_cursor_ == 16 ? 1 : bit_cursor_ + 1;
      } else {
        draw = false;
      }
    }
  }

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
    ps_.doc.commit_field(ps_.current_type, ps_.current_object, ps_.current_field,
                         static_cast<std::int32_t>(new_value_));
    con_.set_colours(colour::yellow, colour::black);
    con_.blank(19, 1, 2 * k_screen_cols);
    if (!ps_.doc.copy_usable())
      end_after_failed_write(ps_);
    ps_.unsaved_changes = true;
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
};

// The hit step always runs in search context; the browser's context comes back after it,
// also when the step leaves through quit_program.
class SearchContext {
 public:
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

void end_after_failed_write(ProgramState& ps) {
  TextConsole& con = ps.console;
  con.set_colours(colour::yellow, colour::black);
  con.write_at(22, 1, " *** ERROR - program execution terminated ***");
  con.end_line();
  ps.unsaved_changes = false;
  ps.doc.close_map();
  throw ProgramFatal{};
}

EditOutcome edit_field(ProgramState& ps) {
  // An object that the end of the map cuts has nothing to write to.
  if (!ps.doc.object_complete(ps.current_type, ps.current_object)) {
    ps.console.write_at(22, 1,
                        std::string(" * This ") + std::string(type_name_lower(ps.current_type)) +
                            " is cut off by the end of the map: it cannot be edited.",
                        colour::yellow, colour::black);
    return EditOutcome::back_to_browser;
  }
  ps.edit_context = EditContext::browser;
  ValueEditor editor(ps, ps.doc.object_fields[ps.current_field]);
  return editor.run() == EditorEnd::start_search ? EditOutcome::start_search
                                                 : EditOutcome::back_to_browser;
}

void edit_field_for_hit(ProgramState& ps, std::int64_t proposed_value) {
  SearchContext context(ps);
  ValueEditor editor(ps, proposed_value);
  editor.run();
}

}  // namespace quarrix
