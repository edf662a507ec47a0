/*
 * Checks how numbers are turned into text: a blank or a minus in front, no zero before a decimal
 * point, and plain digits instead of an exponent. It covers rounding to a number of significant
 * digits, the screen form with its trailing blank, and whole numbers that must keep all their
 * digits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluator/number_text.h"

namespace quarrix {
namespace {

struct NumberCase {
  double value;
  int digits;
  const char* text;
};

// The digits column limits significant digits, not decimals. Places beyond it are filled with
// zeros, so 123456789 at 7 becomes 123456800, and rounding may carry into a new place, as
// 9999999.5 does. Negative zero loses its sign.
TEST(NumberText, Table) {
  const NumberCase rows[] = {
      {0, 15, " 0"},
      {-0.0, 7, " 0"},
      {12, 15, " 12"},
      {-512, 15, "-512"},
      {2147483647, 15, " 2147483647"},
      {-2147483648.0, 15, "-2147483648"},
      {0.5, 7, " .5"},
      {-0.5, 7, "-.5"},
      {1.5, 7, " 1.5"},
      {0.7055475, 7, " .7055475"},
      {0.70554751, 7, " .7055475"},
      {0.70554756, 7, " .7055476"},
      {2.0 / 3, 7, " .6666667"},
      {2.0 / 3, 15, " .666666666666667"},
      {123456789, 7, " 123456800"},
      {12345678, 7, " 12345680"},
      {9999999.5, 7, " 10000000"},
      {9999999, 7, " 9999999"},
      {16777216, 7, " 16777220"},
      {1e20, 7, " 100000000000000000000"},
      {3.4028234663852886e38, 7, " 340282300000000000000000000000000000000"},
      {0.0000015, 7, " .0000015"},
      {1e-10, 7, " .0000000001"},
      {-1234.5678, 7, "-1234.568"},
      {100, 7, " 100"},
      {0.1, 15, " .1"},
      {3.14159265358979, 15, " 3.14159265358979"},
      {static_cast<double>(3.1415927f), 7, " 3.141593"},
      {static_cast<double>(0.1f), 7, " .1"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(number_text(row.value, row.digits), row.text)
        << "value " << row.value << " with " << row.digits << " digits";
}

TEST(NumberText, ScreenFormHasATrailingBlank) {
  EXPECT_EQ(screen_number(-7), "-7 ");
  EXPECT_EQ(screen_number(0.25, 7), " .25 ");
}

// The browser's own form of a field value is the screens' form, digit for digit.
TEST(NumberText, FieldValueTextIsTheScreenForm) {
  // INT32_MIN is included because its magnitude does not fit in 32 signed bits, so simply negating
  // it would overflow.
  std::vector<std::int32_t> values = {
      0,   1,    -1,    9,      -9,      10,       -10,       99,        100,       -100,
      999, 1000, 65535, -32768, 9999999, 10000000, -10000001, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (std::int32_t v = -2000; v <= 2000; v += 7)
    values.push_back(v);
  // Text length changes around powers of ten, so both neighbours are tried. p is 64 bits wide
  // because the last step reaches 10^10, beyond INT32_MAX; the largest power used is 10^9, so the
  // casts lose nothing.
  for (std::int64_t p = 1; p <= INT32_MAX; p *= 10)
    for (const std::int64_t v : {p - 1, p, p + 1, -p})
      values.push_back(static_cast<std::int32_t>(v));
  for (const std::int32_t v : values)
    EXPECT_EQ(std::string(screen_number_text(v)), screen_number(v)) << "value " << v;
}

// 123456789012 would be rounded at seven digits, and the 19 digits of INT64_MIN exceed even 15.
// Its magnitude is one more than INT64_MAX, so it cannot be negated in the same type.
TEST(NumberText, IntegersKeepEveryDigit) {
  EXPECT_EQ(integer_text(0), " 0");
  EXPECT_EQ(integer_text(9999999), " 9999999");
  EXPECT_EQ(integer_text(123456789012), " 123456789012");
  EXPECT_EQ(integer_text(-42), "-42");
  EXPECT_EQ(integer_text(INT64_MIN), "-9223372036854775808");
}

}  // namespace
}  // namespace quarrix
