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

  std::string text;
  if (exponent < 0) {
    text = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      text = digits + std::string(whole - digits.size(), '0');
    } else {
      text = digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  return (value < 0 ? "-" : " ") + text;
}

std::string integer_text(std::int64_t value) {
  if (value >= 0)
    return " " + std::to_string(value);
  // Through the unsigned type so that the most negative value has a magnitude too.
  const std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(value);
  return "-" + std::to_string(magnitude);
}

}  // namespace quarrix
