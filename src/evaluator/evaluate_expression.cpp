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

// Holds the caller's floating-point flags and modes aside while the evaluator tests and
// clears its own.
class FloatingPointScope {
 public:
  FloatingPointScope() { std::feholdexcept(&saved_); }
  ~FloatingPointScope() { std::fesetenv(&saved_); }
  FloatingPointScope(const FloatingPointScope&) = delete;
  FloatingPointScope& operator=(const FloatingPointScope&) = delete;

 private:
  std::fenv_t saved_;
};

}  // namespace

void evaluate_expression(std::string& expression_text, float& result, std::mt19937& random) {
  const FloatingPointScope floating_point;
  try {
    ValueTable values;
    std::string outer = expression_text;
    normalise_expression(outer, values, random);
    reduce_bracket_groups(outer, values);
    reduce_expression(outer, values);
    if (values.count() == 0)
      fault();
    result = values.last();
    expression_text.clear();
  } catch (const EvaluationFault&) {
    expression_text = "error";
  }
}

}  // namespace quarrix
