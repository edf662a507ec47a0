#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "evaluator/evaluator.h"

// The names by which a search formula reads the run's own values (elemx, elem(k),
// bitmask, object#, select#, tfound#, found#), and how a formula is written with
// stand-ins for them so that it can be prepared once per run.
namespace quarrix::expression {

enum class SpecialName : std::uint8_t { elemx, element, object, select, tfound, found };

// One value a translated formula reads: a special name, with its field for an element
// reference.
struct SpecialInput {
  SpecialName name = SpecialName::elemx;
  std::uint8_t field = 0;
  bool operator==(const SpecialInput&) const = default;
};

constexpr int k_max_field = 23;

// Field `field` of the current object; 0 for a field the object does not have.
inline std::int32_t field_value(const SpecialValues& values, int field) {
  if (values.fields == nullptr || field < 1 || field > values.field_count || field > k_max_field)
    return 0;
  return values.fields[field - 1];
}

inline std::int64_t special_input_value(const SpecialValues& values, SpecialInput input) {
  switch (input.name) {
    case SpecialName::elemx:
      return field_value(values, values.field_number);
    case SpecialName::element:
      return field_value(values, input.field);
    case SpecialName::object:
      return values.object_number;
    case SpecialName::select:
      return values.select_counter;
    case SpecialName::tfound:
      return values.found_count;
    case SpecialName::found:
      return values.field_number;
  }
  return 0;
}

// What goes into a formula's text for each of those names when it is prepared: a
// one-character stand-in for its value (see expression_work.h).
struct PlaceholderNames {
  std::uint32_t negatives = 0;       // bit k: input k is written with a minus sign
  std::string_view bit_mask;         // written as text, as a live translation does
  std::vector<SpecialInput> inputs;  // in the order the translation met them
  bool read_mask = false;
};

// `translate_counter_names` or `translate_replacement_formula` of `formula` into `text`,
// with the run's values as stand-ins. Throws NotPreparable when a placeholder
// would stand inside an element reference, or when a formula reads too many values.
void translate_with_placeholders(std::string& text,
                                 std::string_view formula,
                                 FormulaNames names,
                                 PlaceholderNames& placeholders);

}  // namespace quarrix::expression
