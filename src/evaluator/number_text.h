#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarrix {

// The program's number-to-text form: a sign position (blank, or "-" for a negative
// number), then the digits, rounded to `significant_digits` significant digits and
// never in exponent form (".5" has no leading zero). 15 digits for field and header
// values, 7 for other numbers.
std::string number_text(double value, int significant_digits);

// The screens' number format: `number_text` followed by one blank.
std::string screen_number(double value, int significant_digits = 15);

// `screen_number` of a whole number of up to 32 bits, built without the heap: the
// browser writes two dozen of them for every object it shows.
struct ShortText {
  char data[16];
  std::uint8_t size = 0;
  operator std::string_view() const { return {data, size}; }
};
ShortText screen_number_text(std::int32_t value);

// A whole number in the same form with every digit written, however many there are
// (the run's counters, which are wider than the digits of `number_text`).
std::string integer_text(std::int64_t value);

}  // namespace quarrix
