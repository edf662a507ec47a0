#include "evaluator/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quarrix {

namespace {

// Every power of ten up to 10^17 is exact in a double.
constexpr std::array<double, 18> k_powers_of_ten = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                                    1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// Writes the digits of `magnitude` backwards, two at a time, ending before `end`;
// returns where they start.
template <class Unsigned>
char* write_digits(Unsigned magnitude, char* end) {
  static constexpr char k_pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* start = end;
  while (magnitude >= 100) {
    const auto pair = static_cast<std::size_t>(2 * (magnitude % 100));
    magnitude /= 100;
    *--start = k_pairs[pair + 1];
    *--start = k_pairs[pair];
  }
  if (magnitude >= 10) {
    const auto pair = static_cast<std::size_t>(2 * magnitude);
    *--start = k_pairs[pair + 1];
    *--start = k_pairs[pair];
  } else {
    *--start = static_cast<char>('0' + magnitude);
  }
  return start;
}

// The sign position and the digits of a whole number, built in one buffer: the screens
// write field values this way on every redraw.
std::string whole_number_text(std::int64_t value, bool trailing_blank) {
  // Through the unsigned type so that the most negative value has a magnitude too.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  char* digits_end = end;
  if (trailing_blank)
    *--digits_end = ' ';
  char* start = write_digits(magnitude, digits_end);
  *--start = value < 0 ? '-' : ' ';
  return std::string(start, end);
}

bool fits_whole(double value, int significant_digits) {
  return value == std::trunc(value) &&
         std::fabs(value) < k_powers_of_ten[static_cast<std::size_t>(significant_digits)];
}

}  // namespace

std::string screen_number(double value, int significant_digits) {
  const int digits_wanted = std::clamp(significant_digits, 1, 17);
  if (std::isfinite(value) && fits_whole(value, digits_wanted))
    return whole_number_text(static_cast<std::int64_t>(value), true);
  return number_text(value, significant_digits) + ' ';
}

std::string number_text(double value, int significant_digits) {
  if (value == 0.0 || !std::isfinite(value))
    return " 0";
  const int digits_wanted = std::clamp(significant_digits, 1, 17);
  if (fits_whole(value, digits_wanted))
    return whole_number_text(static_cast<std::int64_t>(value), false);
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

ShortText screen_number_text(std::int32_t value) {
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char buffer[16];  // "-2147483648 " is the longest text
  char* const end = buffer + sizeof buffer;
  end[-1] = ' ';
  char* start = write_digits(magnitude, end - 1);
  *--start = value < 0 ? '-' : ' ';
  ShortText text;
  text.size = static_cast<std::uint8_t>(end - start);
  std::copy(start, end, text.data);
  return text;
}

std::string integer_text(std::int64_t value) {
  return whole_number_text(value, false);
}

}  // namespace quarrix
