/*
 * Checks the functions and operators of the evaluator through tables of expressions and values.
 * Rows without a tolerance must match to the last bit, and the others allow for float rounding.
 * Arguments outside a function's domain and results too large for a float must give the error
 * result.
 */
#include <gtest/gtest.h>

#include "expression_table.h"

namespace quarrix {
namespace {

// Tiny results are set to zero, which makes sin(pi) exactly 0 although pi is rounded to a float.
// For tan(pi/2) that rounding gives a huge number instead of infinity, and the limit of 22800000
// turns it into an error.
TEST(Functions, Trigonometry) {
  expect_expressions({
      {"sin(pi)", 0.0f},
      {"cos(pi/2)", 0.0f},
      {"sin(pi/6)", 0.5f, 1e-7f},
      {"cos(0)", 1.0f},
      {"sin(.000001)", 0.0f},  // below 1.51E-06
      {"sin(.000002)", 0.000002f, 1e-12f},
      {"tan(pi/4)", 1.0f, 1.2e-7f},
      {"tan(0)", 0.0f},
      {"tan(.00000005)", 0.0f},  // below 1E-07
      {"tan(.0000002)", 0.0000002f, 1e-13f},
      {"tan(pi/2)", error},
      {"tan(1.5707963)", 13245402.0f, 4.0f},  // large, but within 22800000
      {"atn(1)", 0.78539816f, 1e-7f},
      {"atn(-1)", -0.78539816f, 1e-7f},
  });
}

TEST(Functions, InverseSineAndCosine) {
  expect_expressions({
      {"asn(1)", 1.5707964f},
      {"asn(-1)", -1.5707964f},
      {"acs(1)", 0.0f},
      {"acs(-1)", 3.1415927f},
      {"asn(1.0001)", error},
      {"asn(-1.0001)", error},
      {"acs(1.0001)", error},
      {"acs(-1.0001)", error},
      {"asn(0.5)", 0.52359878f, 1e-7f},
      {"acs(0.5)", 1.0471976f, 1e-7f},
      {"asn(0)", 0.0f},
      {"acs(0)", 1.5707964f},
      // Above the 0.9999999 threshold the formula is not used.
      {"asn(0.99999994)", 1.5707964f},
      {"acs(0.99999994)", 0.0f},
      {"acs(-0.99999994)", 3.1415927f},
  });
}

// The help screen lists the arccosine as "acn": it is another name of "acs".
TEST(Functions, AcnIsTheArccosine) {
  // Capitals and blanks inside the name make no difference.
  expect_expressions({
      {"acn(1)", 0.0f},
      {"acn(-1)", 3.1415927f},
      {"acn(0.5)", 1.0471976f, 1e-7f},
      {"ACN(0)", 1.5707964f},
      {"a c n(0)", 1.5707964f},
      {"acn0.5+acs0.5", 2.0943952f, 2e-7f},
      {"acn(1.0001)", error},
      {"acn", error},
  });
}

TEST(Functions, Conversions) {
  expect_expressions({
      {"deg(pi)", 180.0f},
      {"rad(180)", 3.1415927f},
      {"deg(1)", 57.29578f, 1e-5f},
      {"rad(deg(2))", 2.0f, 2e-7f},
  });
}

// The fraction is dropped, so 3.5 counts as 3 and gives 6. The limits apply to the argument as
// given: 20.5 and -0.5 are errors although 20 and 0 are allowed.
TEST(Functions, Factorial) {
  expect_expressions({
      {"fact(4)", 24.0f},
      {"fact(3.5)", 6.0f},
      {"fact(0)", 1.0f},
      {"fact(1)", 1.0f},
      {"fact(20)", 2432902008176640000.0f},
      {"fact(20.5)", error},
      {"fact(-1)", error},
      {"fact(-0.5)", error},
  });
}

// int rounds down, not towards zero, so -2.5 becomes -3.
TEST(Functions, IntegerParts) {
  expect_expressions({
      {"int(-0.5)", -1.0f},
      {"int(-2.5)", -3.0f},
      {"int(2.999)", 2.0f},
      {"int(7)", 7.0f},
      {"sgn(-3)", -1.0f},
      {"sgn(0)", 0.0f},
      {"sgn(0.001)", 1.0f},
      {"abs(-3)", 3.0f},
      {"abs(3)", 3.0f},
  });
}

TEST(Functions, Logarithms) {
  expect_expressions({
      {"log10(1000)", 3.0f},
      {"log2(8)", 3.0f},
      {"log(1)", 0.0f},
      {"log(2.7182818)", 1.0f, 1e-7f},
      {"log(0)", error},
      {"log(-1)", error},
      {"log10(0)", error},
      {"log10(-5)", error},
      {"log2(0)", error},
      {"log2(-0.5)", error},
  });
}

// A negative base needs a whole exponent, so (-8)^(1/3) is an error even though -2 is a real cube
// root.
TEST(Operators, Power) {
  expect_expressions({
      {"3^2", 9.0f},
      {"2^-2", 0.25f},
      {"(-2)^3", -8.0f},
      {"(-2)^2", 4.0f},
      {"(-2)^0.5", error},
      {"(-8)^(1/3)", error},
      {"0^0", 1.0f},
      {"5^0", 1.0f},
      {"0^3", 0.0f},
      {"0^-2", error},
      {"4^0.5", 2.0f},
      {"2^128", error},
      {"2^127", 1.7014118e38f},
  });
}

// The result of mod takes the sign of the divisor: -7 mod 3 is -7 + 9 = 2, and 7 mod -3 is 7 - 9 =
// -2.
TEST(Operators, DivisionAndMod) {
  expect_expressions({
      {"7/2", 3.5f},
      {"5/0", error},
      {"7.5 mod 2", 1.5f},
      {"7 mod 3", 1.0f},
      {"-7 mod 3", 2.0f},
      {"7 mod -3", -2.0f},
      {"-7 mod -3", -1.0f},
      {"6 mod 3", 0.0f},
      {"5 mod 0", error},
  });
}

// Operands are first rounded to whole numbers, with halves going to the even one: 3.5 becomes 4,
// and 4 and 7 gives 4. An operand of 2^63 is an error with either sign, while 2^62 still works.
TEST(Operators, Bitwise) {
  expect_expressions({
      {"&b11111111 and 15", 15.0f},
      {"&not1111 or 1", 1.0f},
      {"-1 and 255", 255.0f},
      {"6 xor 3", 5.0f},
      {"2.5 and 3", 2.0f},  // halves to the even neighbour
      {"3.5 and 7", 4.0f},
      {"1.5 or 0", 2.0f},
      {"-2.5 or 0", -2.0f},
      {"2^62 xor 0", 4611686018427387904.0f},
      {"-(2^62) or 1", -4611686018427387903.0f},
      {"2^63 and 1", error},
      {"-(2^63) or 0", error},
      {"1 and 2^63", error},
  });
}

}  // namespace
}  // namespace quarrix
