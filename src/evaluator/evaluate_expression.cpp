/*
 * Evaluates an expression by shrinking its text: normalisation turns numbers into value markers,
 * bracket groups are reduced from the inside out, and a last reduction leaves the result in the
 * table's newest slot. A fault in these stages unwinds to the one handler here, which writes the
 * error text. The floating-point hold outlives both paths, so the caller's environment comes back
 * either way.
 */
#include <algorithm>
#include <cfenv>

#include "evaluator/evaluator.h"
#include "evaluator/expression_work.h"

namespace quarrix {

namespace {

using namespace expression;

// Innermost bracket groups first; every copy of a group is replaced by its value.
void reduce_bracket_groups(std::string& outer, ValueTable& values) {
  const auto groups = std::count(outer.begin(), outer.end(), '(');
  for (long n = 0; n < groups; ++n) {
    const std::size_t close = outer.find(')');
    if (close == std::string::npos)
      return;
    const std::size_t open = outer.rfind('(', close);
    if (open == std::string::npos)
      fault();
    std::string content = outer.substr(open + 1, close - open - 1);
    replace_all(outer, "(" + content + ")", std::string_view(&k_group_marker, 1));
    reduce_expression(content, values);
    replace_all(outer, std::string_view(&k_group_marker, 1), content);
    absorb_signs(outer, values);
  }
}

}  // namespace

namespace expression {

void rewrite_expression(std::string& text, ValueTable& values, std::mt19937& random) {
  normalise_expression(text, values, random);
  reduce_bracket_groups(text, values);
  reduce_expression(text, values);
  if (values.count() == 0)
    fault();
}

}  // namespace expression

FloatingPointHold::FloatingPointHold() {
  std::feholdexcept(&saved_);
}

FloatingPointHold::~FloatingPointHold() {
  std::fesetenv(&saved_);
}

void evaluate_expression(std::string& expression_text, float& result, std::mt19937& random) {
  const FloatingPointHold floating_point;
  try {
    ValueTable values;
    std::string outer = expression_text;
    rewrite_expression(outer, values, random);
    result = values.last();
    expression_text.clear();
  } catch (const EvaluationFault&) {
    expression_text = "error";
  }
}

}  // namespace quarrix
