#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "evaluator/evaluator.h"
#include "expression_table.h"

namespace quarrix {
namespace {

TEST(Normalisation, CaseAndBlanksDoNotMatter) {
  expect_expressions({
      {"SIN(PI/2)", 1.0f},
      {"sin(pi/2)", 1.0f},
      {"LoG10(100)", 2.0f},
      {"1 2", 12.0f},
      {"s i n ( 0 )", 0.0f},
      {"1 0 0 m o d 7", 2.0f},
  });
}

TEST(Normalisation, DoubledSignsFold) {
  expect_expressions({
      {"2**3", 6.0f},
      {"2***3", 6.0f},  // two passes
      {"2^^3", 8.0f},
      {"8//2", 4.0f},
      {"5--3", 8.0f},
      {"5-+3", 2.0f},
      {"5+-3", 2.0f},
      {"5++3", 8.0f},
      {"5------3", 8.0f},
      {"2^+3", 8.0f},
      {"8/+2", 4.0f},
      {"2*+3", 6.0f},
      {"(+3)", 3.0f},
  });
}

TEST(Normalisation, BracketKindsNeedNotMatch) {
  expect_expressions({
      {"[1+2]*{3}", 9.0f},
      {"(1+2]*3", 9.0f},
      {"{2}[3]", 5.0f},
  });
}

TEST(Normalisation, CharacterChecks) {
  expect_expressions({
      {"1e5", error},        // passes the first check, not the second
      {"object#+1", error},  // an untranslated special name
      {"3&4", error},
      {"abc", error},
      {"2x", error},
      {"1;2", error},
      {"3\xC8", error},  // a typed byte that would read as a value marker
      {std::string("3\0", 2), error},
  });
}

TEST(Normalisation, PiIsTextualAndSinglePrecision) {
  expect_expressions({
      {"pi", 3.14159265358979f},
      {"2pi", 23.14159265358979f},
      {"pi2", 3.141592653589792f},
      {"2*pi", 2 * 3.14159265358979f},
  });
}

TEST(Normalisation, BinaryLiterals) {
  expect_expressions({
      {"&b101", 5.0f},
      {"&B101", 5.0f},
      {"&not101", 2.0f},
      {"&not0000", 15.0f},
      {"&not0101", 10.0f},
      {"&not1", 0.0f},
      {"&b102", 4.0f},  // the run stops at the 2, which is added
      {"3+&b", 3.0f},
      {"3+&not", 3.0f},
      {"&b+1", 1.0f},  // empty run
      {"&b0000000000000000000000000000000000000000000000000000000000000001", 1.0f},
      {"&b" + std::string(24, '1'), 16777215.0f},
      {"&b1" + std::string(200, '0'), error},  // beyond single precision
      {"&b11&not01", 5.0f},
  });
}

TEST(Normalisation, WordOperatorNames) {
  expect_expressions({
      {"5xor3", 6.0f},
      {"5or3", 7.0f},
      {"5and3", 1.0f},
      {"5 XOR 3", 6.0f},
      {"log10(1000)+log2(8)+log(1)", 6.0f},
  });
}

TEST(Normalisation, NumberLiterals) {
  expect_expressions({
      {"1.2.3", 1.2f},
      {".5", 0.5f},
      {"3.", 3.0f},
      {".", 0.0f},
      {"..5", 0.0f},
      {"0.1", 0.1f},
      {"16777217", 16777216.0f},  // read in single precision
      {"340282346638528859811704183484516925440", 3.40282347e38f},
      {"1" + std::string(39, '0'), error},
      {"." + std::string(60, '0') + "1", 0.0f},  // underflow is no fault
  });
}

TEST(Normalisation, BracketBalance) {
  expect_expressions({
      {"(1+2", error},
      {"1+2)", error},
      {")1+2(", error},
      {"((1+2)", error},
  });
}

TEST(Normalisation, SlotLimit) {
  // n ones summed take n literal slots and n - 1 sum slots.
  expect_expressions({
      {sum_of_ones(63), 63.0f},                 // 125 slots
      {"abs(" + sum_of_ones(62) + ")", 62.0f},  // 124 slots
      {"abs(" + sum_of_ones(63) + ")", error},  // 126 slots
      {sum_of_ones(64), error},                 // 127 slots
      {sum_of_ones(125), error},                // 125 literals, then sums
      {sum_of_ones(126), error},                // 126 literals
  });
}

TEST(Normalisation, RndIsOneNumberPerExpression) {
  std::mt19937 random(7);
  std::string text = "rnd-rnd";
  float result = 1;
  evaluate_expression(text, result, random);
  EXPECT_EQ(text, "");
  EXPECT_EQ(result, 0.0f);

  float previous = -1;
  for (int i = 0; i < 200; ++i) {
    text = "RND";
    evaluate_expression(text, result, random);
    ASSERT_EQ(text, "");
    ASSERT_GE(result, 0.0f);
    ASSERT_LT(result, 1.0f);
    // Written with seven decimals before it is read back.
    const double decimals = std::round(static_cast<double>(result) * 1e7);
    ASSERT_EQ(static_cast<float>(decimals / 1e7), result);
    EXPECT_NE(result, previous);
    previous = result;
  }
}

TEST(Normalisation, RndDrawsOnlyWhenWritten) {
  std::mt19937 random(11);
  const std::mt19937 before = random;
  std::string text = "round";  // no "rnd" in it, and an error besides
  float result = 0;
  evaluate_expression(text, result, random);
  EXPECT_EQ(text, "error");
  text = "1+2";
  evaluate_expression(text, result, random);
  EXPECT_TRUE(random == before);

  // The same seed gives the same numbers.
  std::mt19937 first(99), second(99);
  float a = 0, b = 0;
  std::string ta = "rnd*1000", tb = "rnd*1000";
  evaluate_expression(ta, a, first);
  evaluate_expression(tb, b, second);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace quarrix
