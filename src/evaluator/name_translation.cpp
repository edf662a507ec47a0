#include <charconv>
#include <cmath>
#include <string>

#include "evaluator/evaluator.h"
#include "evaluator/expression_work.h"
#include "evaluator/number_text.h"

namespace quarrix {

namespace {

using expression::replace_all;

constexpr int k_max_field = 23;

std::int32_t field_value(const SpecialValues& values, int field) {
  if (values.fields == nullptr || field < 1 || field > values.field_count || field > k_max_field)
    return 0;
  return values.fields[field - 1];
}

// The number written in an element reference: leading blanks skipped, then digits and
// at most one point; no digits read as 0.
double reference_number(std::string_view reference) {
  const std::size_t start = reference.find_first_not_of(' ');
  if (start == std::string_view::npos)
    return 0;
  reference.remove_prefix(start);
  const std::size_t point = reference.find_first_not_of("0123456789");
  std::size_t end = point;
  if (point != std::string_view::npos && reference[point] == '.')
    end = reference.find_first_not_of("0123456789", point + 1);
  const std::string_view number = reference.substr(0, end);
  if (number.find_first_of("0123456789") == std::string_view::npos)
    return 0;
  float value = 0;
  const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  static_cast<void>(rest);
  if (error == std::errc::result_out_of_range)
    return number.substr(0, number.find('.')).find_first_not_of('0') == std::string_view::npos
               ? 0.0
               : HUGE_VAL;
  return value;
}

// Replaces the element references one distinct reference text at a time. False when a
// reference names no field, which ends the whole translation.
bool translate_element_references(std::string& text, const SpecialValues& values) {
  constexpr std::string_view k_open = "elem(";
  for (;;) {
    const std::size_t open = text.find(k_open);
    if (open == std::string::npos)
      return true;
    const std::size_t close = text.find(')', open + k_open.size());
    if (close == std::string::npos)
      return false;
    const std::string reference = text.substr(open + k_open.size(), close - open - k_open.size());
    const double number = reference_number(reference);
    if (number > k_max_field || number < 1)
      return false;
    const int field = static_cast<int>(std::nearbyint(number));
    replace_all(text, std::string(k_open) + reference + ")",
                number_text(field_value(values, field), 15));
  }
}

}  // namespace

void translate_counter_names(std::string& text, const SpecialValues& values) {
  expression::to_lower_case(text);
  replace_all(text, "object#", integer_text(values.object_number));
  replace_all(text, "select#", integer_text(values.select_counter));
  replace_all(text, "tfound#", integer_text(values.found_count));
  replace_all(text, "found#", integer_text(values.field_number));
}

void translate_special_names(std::string& text, const SpecialValues& values) {
  replace_all(text, "elemx", number_text(field_value(values, values.field_number), 15));
  if (!translate_element_references(text, values))
    return;
  replace_all(text, "!bitmask", "&not" + std::string(values.bit_mask));
  replace_all(text, "bitmask", "&b" + std::string(values.bit_mask));
  translate_counter_names(text, values);
}

void translate_replacement_formula(std::string& text,
                                   std::string_view formula,
                                   const SpecialValues& values) {
  text = formula;
  expression::to_lower_case(text);
  translate_special_names(text, values);
}

}  // namespace quarrix
