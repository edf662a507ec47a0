#pragma once

// One run of the value editor: the ways in, the run's steps, drawing and commit are
// value_editor.cpp's, its keys value_editor_keys.cpp's. An automatic hit of a search run
// builds no editor (`automatic_hit`); one that prompts does.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/colours.h"
#include "console/key_table.h"
#include "console/screen_rows.h"
#include "document/field_catalogue.h"
#include "document/flag_names.h"
#include "editing/value_editor.h"
#include "state/program_state.h"

namespace quarrix::value_editing {

enum class EditorEnd { committed, unchanged, out_of_range, skipped, cancelled, start_search };

// A search hit's value committed without a prompt, counted in ps.run: the automatic
// run's commit. `present` is the field's value when the hit began.
EditorEnd commit_at_once(ProgramState& ps, std::int64_t present, std::int64_t new_value);
// An automatic hit of a search run on field current_field: one read without waiting,
// then the commit; false, with edit_mode back to prompt, when the key read is a P (the
// editor then prompts for this hit). The key read is left in ps.last_key.
bool automatic_hit(ProgramState& ps, std::int64_t new_value);

// One run of the value editor over field current_field of the object on screen.
class ValueEditor {
 public:
  ValueEditor(ProgramState& ps, std::int64_t new_value)
      : ps_(ps),
        con_(ps.console),
        new_value_(new_value),
        present_(ps.object_fields[ps.current_field]),
        width_(field_width(ps.current_type, ps.current_field)),
        signed_(field_signed(ps.current_type, ps.current_field)) {}

  EditorEnd run();

  // The keys of decimal or of binary editing, a line per description.
  static std::vector<KeyLine> key_lines(bool binary);

 private:
  enum class Step { start, redraw, poll, binary, commit, done };

  bool search_context() const { return ps_.edit_context == EditContext::search; }
  bool prompting() const { return !search_context() || ps_.edit_mode != EditMode::automatic; }

  Step finish(EditorEnd end) {
    end_ = end;
    return Step::done;
  }

  void write_bit_texts();
  void start();
  void redraw_decimal();
  void blank_messages();
  Step leave_with_esc();

  // The next key of decimal editing, waited for; P switches a search run to automatic,
  // which commits at once (or starts again).
  Step prompt_decimal();

  void draw_binary();
  // The bits are those of the value's own two's complement, so the bits beyond the
  // sixteen shown keep theirs; in a signed field the sign follows the field's top bit.
  void put_bit(char digit);
  // Row 23 names the bit under the cursor of a flag field; in a search run the row
  // belongs to the run.
  void show_bit_name();
  Step binary_editing();

  // The key's row of `table`: stay is `stay_step`, redraw is `redraw_step`, leave is the
  // step the handler chose; a key of no row stays.
  Step dispatch(std::span<const KeyRow<ValueEditor>> table,
                const Key& k,
                Step stay_step,
                Step redraw_step);

  // ---- the keys of decimal and binary editing (value_editor_keys.cpp) ----

  KeyNext leave_to(Step step) {
    next_ = step;
    return KeyNext::leave;
  }
  static KeyNext quit(ValueEditor& e, const Key&);
  static KeyNext negate(ValueEditor& e, const Key&);
  static KeyNext clear_value(ValueEditor& e, const Key&);
  static KeyNext commit_value(ValueEditor& e, const Key&);
  static KeyNext cancel(ValueEditor& e, const Key&);
  // Space: the search's skip; in the browser nothing (decimal) or the bit flipped (binary).
  static KeyNext skip(ValueEditor& e, const Key&);
  static KeyNext help(ValueEditor& e, const Key&);
  static KeyNext save(ValueEditor& e, const Key&);
  static KeyNext redraw(ValueEditor&, const Key&);

  static KeyNext type_digit(ValueEditor& e, const Key& k);
  static KeyNext drop_digit(ValueEditor& e, const Key&);
  static KeyNext to_binary(ValueEditor& e, const Key&);
  static KeyNext decimal_legend(ValueEditor& e, const Key&);
  static KeyNext start_search(ValueEditor& e, const Key&);

  static KeyNext flip_bit(ValueEditor& e, const Key& k);
  static KeyNext type_bit(ValueEditor& e, const Key& k);
  static KeyNext to_decimal(ValueEditor& e, const Key&);
  static KeyNext bit_left(ValueEditor& e, const Key&);
  static KeyNext bit_right(ValueEditor& e, const Key&);
  static KeyNext binary_legend(ValueEditor& e, const Key&);
  // In binary editing F1 and F3 draw the bits again: the caret row went with the key's
  // blanking.
  static KeyNext help_then_draw(ValueEditor& e, const Key& k);
  static KeyNext save_then_draw(ValueEditor& e, const Key& k);

  static const KeyRow<ValueEditor> k_decimal_keys[];
  static const KeyRow<ValueEditor> k_binary_keys[];

  void show_range_message(const FieldRange& range);
  Step commit();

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
