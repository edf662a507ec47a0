/*
 * Computes the one-letter functions and the two-operand operators of an expression. Operands come
 * in as floats and are widened to long double for the work; the wide result goes back to the
 * caller, where the value table or a replay rounds it to float. An operand outside a function's
 * range ends in fault(). Live evaluation and replay both call the same two entry points, so they
 * share one arithmetic.
 */
#include <cmath>
#include <cstdint>

#include "evaluator/expression_work.h"

namespace quarrix::expression {

namespace {

constexpr long double k_pi = 3.14159265358979;
constexpr long double k_half_pi = 1.5707963267949;
// Of the floats up to 1, only 1 itself and its lower neighbour, about 0.99999994, lie above this.
constexpr double k_near_one = 0.9999999;
constexpr double k_sine_residue = 1.51E-06;
constexpr double k_tangent_residue = 1E-07;
constexpr double k_tangent_limit = 22800000;

long double sign_of(long double x) {
  return x < 0 ? -1 : (x > 0 ? 1 : 0);
}

// The stored value, with the residue of the single-precision pi taken away.
long double without_residue(long double x, double residue) {
  // The float nearest to pi has a sine of about -8.7E-08, which becomes 0 here.
  const auto stored = static_cast<float>(x);
  return std::fabs(static_cast<double>(stored)) < residue ? 0 : stored;
}

long double arc_tangent_form(long double x) {
  // The arc sine. A magnitude of 1 would divide by zero, so the callers deal with values near it
  // first.
  return std::atan(x / std::sqrt(1 - x * x));
}

long double logarithm(long double x, long double (*log_function)(long double)) {
  if (x <= 0)
    fault();
  return log_function(x);
}

std::int64_t bit_operand(float x) {
  // Halves go to the even neighbour in the default rounding mode.
  const long double rounded = std::nearbyint(static_cast<long double>(x));
  // The cast below is undefined from 2^63 on, so such magnitudes fault first.
  if (std::fabs(rounded) >= 0x1p63L)
    fault();
  return static_cast<std::int64_t>(rounded);
}

long double power(long double base, long double exponent) {
  // Tested before the base, so 0^0 is 1.
  if (exponent == 0)
    return 1;
  if (base == 0) {
    if (exponent > 0)
      return 0;
    fault();  // zero to a negative power has no value
  }
  // A negative base takes whole exponents only: (-2)^3 is -8, while (-2)^0.5 faults.
  if (base < 0 && exponent != std::floor(exponent))
    fault();
  return std::pow(base, exponent);
}

}  // namespace

long double apply_function(char letter, float argument) {
  const long double x = argument;
  switch (letter) {
    case 'A':
      return std::fabs(x);
    case 'B':
      return std::floor(x);
    case 'C':
      return sign_of(x);
    case 'D':
      return without_residue(std::sin(x), k_sine_residue);
    case 'E':
      return without_residue(std::cos(x), k_sine_residue);
    case 'F':
      return std::atan(x);
    case 'G':
      return logarithm(x, [](long double v) { return std::log10(v); });
    case 'H':
      return logarithm(x, [](long double v) { return std::log2(v); });
    case 'I':
      return logarithm(x, [](long double v) { return std::log(v); });
    case 'J':
      if (std::fabs(x) > 1)
        fault();
      if (std::fabs(argument) > k_near_one)
        return k_half_pi * sign_of(x);
      return arc_tangent_form(x);
    case 'K':
      if (std::fabs(x) > 1)
        fault();
      if (argument > k_near_one)
        return 0;
      if (argument < -k_near_one)
        return k_pi;
      return k_half_pi - arc_tangent_form(x);
    case 'L': {
      if (x > 20 || x < 0)
        fault();
      long double product = 1;
      // A fraction adds no factor: 3.5 gives 2 * 3 = 6. For 0 and 1 the loop is skipped and the
      // result is 1.
      for (int k = 2; k <= x; ++k)
        product *= k;
      return product;
    }
    case 'M':
      return 180 * x / k_pi;
    case 'N':
      return k_pi * x / 180;
    case 'O': {
      const long double tangent = without_residue(std::tan(x), k_tangent_residue);
      // The float nearest to pi/2 has a tangent of about -22877332, so it faults.
      if (std::fabs(tangent) > k_tangent_limit)
        fault();
      return tangent;
    }
    default:
      fault();
  }
}

long double apply_operator(char op, float left_value, float right_value) {
  const long double left = left_value;
  const long double right = right_value;
  switch (op) {
    case '^':
      return power(left, right);
    case '*':
      return left * right;
    case '/':
      if (right == 0)
        fault();
      return left / right;
    case 'W': {
      if (right == 0)
        fault();
      // The remainder takes the sign of the right operand: for -7 and 3 the quotient -2.33 lies
      // 0.67 above its floor, which gives 2.
      const long double quotient = left / right;
      return right * (quotient - std::floor(quotient));
    }
    case 'X':
      return static_cast<long double>(bit_operand(left_value) ^ bit_operand(right_value));
    case 'Y':
      return static_cast<long double>(bit_operand(left_value) | bit_operand(right_value));
    case 'Z':
      return static_cast<long double>(bit_operand(left_value) & bit_operand(right_value));
    default:
      fault();
  }
}

}  // namespace quarrix::expression
