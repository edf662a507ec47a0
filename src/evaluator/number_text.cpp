#include "evaluator/number_text.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quarrix {

std::string number_text(double value, int significant_digits) {
  if (value == 0.0 || !std::isfinite(value))
    return " 0";
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  // Round to the significant digits first, then write the digits out in full.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant_digits - 1, magnitude);
  const double rounded = std::strtod(buf, nullptr);
  const int exponent = static_cast<int>(std::floor(std::log10(rounded)));
  const int decimals = std::max(0, significant_digits - 1 - exponent);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  std::string digits = buf;
  if (digits.find('.') != std::string::npos) {
    while (!digits.empty() && digits.back() == '0')
      digits.pop_back();
    if (!digits.empty() && digits.back() == '.')
      digits.pop_back();
  }
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.')
    digits.erase(0, 1);
  return (negative ? "-" : " ") + digits;
}

}  // namespace quarrix
