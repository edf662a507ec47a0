/*
 * Checks how the evaluator groups operators, treats signs and reports faults. Most tests are
 * tables handed to expect_expressions, which runs the rows in order with one random generator. On
 * success evaluate_expression empties the text and sets the result; on failure it turns the text
 * into "error" and leaves the result alone.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "evaluator/evaluator.h"
#include "expression_table.h"

namespace quarrix {
namespace {

// Powers group from the left, so 2^3^2 is 8^2 = 64. A leading minus applies after the power, but a
// function applies before it: sin2^2 is the square of sin(2).
TEST(Evaluation, Precedence) {
  expect_expressions({
      {"1+2*3", 7.0f},
      {"(1+2)*3", 9.0f},
      {"2^3^2", 64.0f},
      {"-2^2", -4.0f},
      {"3-2^2", -1.0f},
      {"-(2)^2", -4.0f},
      {"8/2/2", 2.0f},
      {"8/2*2", 8.0f},
      {"2*3^2", 18.0f},
      {"-2*3+1", -5.0f},
      {"10-2-3", 5.0f},
      {"1 or 2 and 3", 3.0f},
      {"sin2^2", 0.826821f, 1e-6f},
      {"-sin(pi/2)", -1.0f},
      {"((2+3)*(4-1))^2", 225.0f},
  });
}

TEST(Evaluation, SignsBelongToTheNextValue) {
  expect_expressions({
      {"2*-3", -6.0f},
      {"2^-1", 0.5f},
      {"2^-2", 0.25f},
      {"2/-4", -0.5f},
      {"3-(2-5)", 6.0f},
      {"-(1+2)*2", -6.0f},
      {"2-(-3)", 5.0f},
  });
}

TEST(Evaluation, AdjacentValuesAreAdded) {
  expect_expressions({
      {"2(3)", 5.0f},
      {"(2)(3)", 5.0f},
      {"2(-3)", -1.0f},
      {"(1)(2)(3)(4)", 10.0f},
  });
}

// The sum is taken first, so 7 mod 3+1 is 7 mod 4 = 3.
TEST(Evaluation, WordOperatorsAreLoosest) {
  expect_expressions({
      {"7 mod 3+1", 3.0f},
      {"7 mod 3", 1.0f},
      {"-7 mod 3", 2.0f},
      {"7 mod -3", -2.0f},
      {"20 mod 7 mod 4", 2.0f},
      {"2*3 xor 1", 7.0f},
  });
}

// A trailing minus is dropped, while other operators without a right-hand value are errors.
TEST(Evaluation, EdgesAndLeftovers) {
  expect_expressions({
      {"5-", 5.0f},
      {"*5", error},
      {"5*", error},
      {"^2", error},
      {"2^", error},
      {"mod5", error},
      {"5mod", error},
      {"5mod*3", error},
      {"", error},
      {"   ", error},
      {"()", error},
      {"-", error},
      {"(5)", 5.0f},
      {"sin", error},
      {"sincos1", error},
      {"sin(cos(1))", 0.5143953f, 1e-6f},
      {"sin-1", -0.84147098f, 1e-6f},  // the sign is absorbed before the function
  });
}

TEST(Evaluation, ArithmeticFaults) {
  expect_expressions({
      {"1/0", error},
      {"0/0", error},
      {"10^39", error},
      {"10^38", 1e38f},
      {"10^20*10^20/10^20", error},  // an intermediate value beyond range
      {"300000000000000000000000000000000000000+300000000000000000000000000000000000000", error},
      {"0^-1", error},
      {"0^0", 1.0f},
      {".1^50", 0.0f},  // underflow is no fault
  });
}

// The text is copied for each round because the call overwrites it.
TEST(Evaluation, FailureLeavesResultAlone) {
  std::mt19937 random(1);
  float result = 42.5f;
  for (const char* text : {"1/0", "sincos1", "1e5", "", "(1"}) {
    std::string expression = text;
    evaluate_expression(expression, result, random);
    EXPECT_EQ(expression, "error") << text;
    EXPECT_EQ(result, 42.5f) << text;
  }
  std::string expression = "6*7";
  evaluate_expression(expression, result, random);
  EXPECT_EQ(expression, "");
  EXPECT_EQ(result, 42.0f);
}

// Above 2^24 = 16777216 floats are 2 apart, so adding 1 rounds back each time, while adding 2 at
// once counts.
TEST(Evaluation, RoundedWhenStored) {
  expect_expressions({
      // Each sum is stored, and rounded, before the next one.
      {"16777216+1+1", 16777216.0f},
      {"16777216+(1+1)", 16777218.0f},
  });
}

}  // namespace
}  // namespace quarrix
