#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "evaluator/evaluator.h"

namespace quarrix {

// One row: the expression and its value, or no value for the error result.
struct ExpressionCase {
  std::string expression;
  std::optional<float> value;
  float tolerance = 0;  // 0: the value must come out exactly
};

inline constexpr std::nullopt_t error = std::nullopt;

// A value no evaluation of the tables produces, to see that failures leave it alone.
inline constexpr float k_untouched = -12345.5f;

inline void expect_expression(const ExpressionCase& row, std::mt19937& random) {
  std::string text = row.expression;
  float result = k_untouched;
  evaluate_expression(text, result, random);
  SCOPED_TRACE("expression: " + row.expression);
  if (!row.value) {
    EXPECT_EQ(text, "error");
    EXPECT_EQ(result, k_untouched);
    return;
  }
  ASSERT_EQ(text, "");
  if (row.tolerance == 0)
    EXPECT_EQ(result, *row.value);
  else
    EXPECT_NEAR(result, *row.value, row.tolerance);
}

inline void expect_expressions(const std::vector<ExpressionCase>& rows) {
  std::mt19937 random(20240601);
  for (const auto& row : rows)
    expect_expression(row, random);
}

// `count` ones joined by "+": count literals and count - 1 sums.
inline std::string sum_of_ones(int count) {
  std::string text = "1";
  for (int i = 1; i < count; ++i)
    text += "+1";
  return text;
}

}  // namespace quarrix
