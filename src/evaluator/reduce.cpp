/*
 * Works out an expression by rewriting its text in place. Each operand is a one-character value
 * marker; a step stores its result in the value table and puts the new marker where the operator
 * and its operands stood. Precedence is the order of the passes. With a recording table the same
 * passes note the steps instead of computing them.
 */
#include <string_view>

#include "evaluator/expression_work.h"

namespace quarrix::expression {

namespace {

// Applies the leftmost of `operators` (each with a value marker on both sides) until
// none is left.
void reduce_two_operand_level(std::string& text, ValueTable& values, std::string_view operators) {
  absorb_signs(text, values);
  for (std::size_t pos = text.find_first_of(operators); pos != std::string::npos;
       pos = text.find_first_of(operators)) {
    if (pos == 0 || pos + 1 == text.size())
      fault();
    // The table faults if either neighbour is not a marker.
    const char marker = values.store_operation(text[pos], text[pos - 1], text[pos + 1]);
    text.replace(pos - 1, 3, 1, marker);
    // A minus held back before a power can now apply: -2^2 becomes -4.
    absorb_signs(text, values);
  }
}

void reduce_functions(std::string& text, ValueTable& values) {
  constexpr std::string_view k_function_letters = "ABCDEFGHIJKLMNO";
  for (std::size_t pos = text.find_first_of(k_function_letters); pos != std::string::npos;
       pos = text.find_first_of(k_function_letters)) {
    if (pos + 1 == text.size() || !is_value_marker(text[pos + 1]))
      fault();
    const char marker = values.store_function(text[pos], text[pos + 1]);
    text.replace(pos, 2, 1, marker);
    absorb_signs(text, values);
  }
}

// Values standing side by side are added, the leftmost pair first.
void reduce_sums(std::string& text, ValueTable& values) {
  absorb_signs(text, values);
  std::size_t pos = 1;
  while (pos < text.size()) {
    // After absorb_signs, 5-2 is the marker of 5 beside that of -2, so adding the pair gives 3.
    if (!is_value_marker(text[pos]) || !is_value_marker(text[pos - 1])) {
      ++pos;
      continue;
    }
    const char marker = values.store_sum(text[pos - 1], text[pos]);
    text.replace(pos - 1, 2, 1, marker);
    absorb_signs(text, values);
    pos = 1;
  }
}

}  // namespace

void reduce_expression(std::string& text, ValueTable& values) {
  fold_doubled_signs(text);
  absorb_signs(text, values);
  reduce_functions(text, values);
  reduce_two_operand_level(text, values, "^");
  reduce_two_operand_level(text, values, "*/");
  reduce_sums(text, values);
  // These bind loosest: 7W2+1 is worked out as 7W3, which gives 1.
  reduce_two_operand_level(text, values, "WXYZ");
}

}  // namespace quarrix::expression
