#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/field_catalogue.h"
#include "document/one_based_array.h"
#include "evaluator/evaluator.h"
#include "line_editors/editor_variables.h"

namespace quarrix {

// The sixteen items of the search form, top to bottom, numbered as their marks. The row
// under the Types holds none, so the replace panel's items sit one row lower than their
// numbers say (item_row in search/form_draw.h).
enum class FormItem {
  and_replace = 1,
  values_all,
  values_one,
  values_range,
  select_bits,
  elements_all,
  elements_specific,
  objects_all,
  objects_range,
  objects_specific,
  objects_function,
  types_all,
  types_current,
  auto_replace,
  with_value,
  use_function,
};
// The item's number: the index of its mark.
constexpr int item_number(FormItem item) {
  return static_cast<int>(item);
}

inline constexpr int k_object_list_capacity = 1000;
inline constexpr int k_found_list_capacity = 1000;

// What the search form builds and the run reads. Lives as long as the program.
struct SearchSettings {
  // Members of the object selection that the browser also sets (on opening a map and
  // on each change of type).
  int object_range_first = 0;
  int object_range_last = 0;

  // Reset at every opening of the form.
  OneBasedArray<int, 16> marks{};  // by item_number
  FormItem form_cursor = FormItem::and_replace;
  std::int32_t value_low = -999999;
  std::int32_t value_high = 999999;
  int element_cursor = 1;
  bool auto_replace = false;
  int note_row = 0;  // a formula's row that shows a note in its place until the next key

  // Carried over for the program's life.
  float one_value = 0.0f;
  float range_from_value = 0.0f;
  float range_to_value = 0.0f;
  std::string bit_pattern;  // first character bit 15, last bit 0
  std::string bit_mask;     // "1" where the pattern requires a 1; empty until first used
  OneBasedArray<bool, k_max_fields> field_selection{};  // by field number
  int selected_field_count = 0;
  std::int32_t replacement_value = 0;
  std::string replacement_function;
  std::string select_function;
  // Lengths of the two function texts when their use Function was last switched on: the
  // editors reopen with the cursor just after them.
  int replacement_function_start = 0;
  int select_function_start = 0;

  OneBasedArray<std::int16_t, k_object_list_capacity> object_list{};
  int object_list_count = 0;
  int object_list_cursor = 0;

  OneBasedArray<int, k_found_list_capacity> found_list{};
  int found_list_count = 0;

  bool marked(FormItem item) const { return marks[item_number(item)] != 0; }
  void mark(FormItem item, bool on = true) { marks[item_number(item)] = on ? 1 : 0; }
};

// The state of one search run. The counters are wide so that no count wraps.
struct SearchRun {
  std::int64_t found_count = 0;
  std::int64_t changed_count = 0;
  std::int64_t skipped_count = 0;
  std::int64_t out_of_range_count = 0;
  std::int64_t same_count = 0;
  std::int64_t select_counter = 0;

  std::string run_title;
  std::string run_status;
  int last_hit_object = -1;
  int last_hit_field = 0;
  std::int64_t proposed_value = 0;
  int indicator_counter = 0;
  bool indicator_shown = false;  // carries over from run to run

  // The run's two formulas, made ready for its evaluations when it starts.
  bool formulas_prepared = false;
  PreparedFormula replacement_formula;
  PreparedFormula select_formula;
};

}  // namespace quarrix
