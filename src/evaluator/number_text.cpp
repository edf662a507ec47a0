#include "evaluator/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quarrix {

std::string number_text(double value, int significant_digits) {
  if (value == 0.0 || !std::isfinite(value))
    return " 0";
  const int digits_wanted = std::clamp(significant_digits, 1, 17);
  // Whole numbers that fit the digits are written as they are: the screens show field
  // values this way on every redraw.
  if (value == std::trunc(value) && std::fabs(value) < std::pow(10.0, digits_wanted))
    return integer_text(static_cast<std::int64_t>(value));
  // The exponent form gives the rounded digits and the decimal exponent exactly; the
  // point is then placed by hand, so no exponent ever reaches the text.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits_wanted - 1, std::fabs(value));
  const std::string form = buf;
  const std::size_t e_pos = form.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e_pos; ++i)
    if (form[i] != '.')
      digits += form[i];
  const int exponent = std::atoi(form.c_str() + e_pos + 1);
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();

  std::string text(1, value < 0 ? '-' : ' ');
  if (exponent < 0) {
    text += '.';
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
  } else {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      text += digits;
      text.append(whole - digits.size(), '0');
    } else {
      text.append(digits, 0, whole);
      text += '.';
      text.append(digits, whole);
    }
  }
  return text;
}

std::string integer_text(std::int64_t value) {
  // Through the unsigned type so that the most negative value has a magnitude too.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(magnitude);
  return text;
}

}  // namespace quarrix
