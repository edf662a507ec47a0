// Every input must end as "" with a finite value or as "error" with the result left
// alone, through each translation entry and without one; and through the two entries the
// search run prepares, the prepared evaluation must give what the full rewriting gives,
// for the values as they are and with every sign turned round.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "evaluator/evaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  // The first byte picks the entry (low two bits) and an empty bit mask (bit 2).
  const uint8_t selector = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::array<std::int32_t, 24> fields{};
  for (std::size_t k = 1; k < fields.size(); ++k)
    fields[k] = static_cast<std::int32_t>(k * 1000003u * (k % 2 ? 1u : 0xFFFFFFFFu));
  fields[1] = INT32_MIN;
  fields[2] = INT32_MAX;
  quarrix::SpecialValues values;
  values.fields = fields.data() + 1;  // field k at fields[k]
  values.field_count = 17;
  values.field_number = 3;
  values.object_number = 32767;
  values.select_counter = 123456789;
  values.found_count = 65535;
  values.bit_mask = (selector & 4) ? std::string_view() : std::string_view("1010000011110001");

  std::string text = input;
  switch (selector % 4) {
    case 1:
      quarrix::translate_counter_names(text, values);
      break;
    case 2:
      quarrix::translate_special_names(text, values);
      break;
    case 3:
      quarrix::translate_replacement_formula(text, input, values);
      break;
    default:
      break;
  }

  std::mt19937 random(size);
  constexpr float k_untouched = -0.125f;
  float result = k_untouched;
  quarrix::evaluate_expression(text, result, random);
  if (text.empty()) {
    if (!std::isfinite(result))
      std::abort();
  } else if (text != "error" || result != k_untouched) {
    std::abort();
  }

  if (selector % 4 != 1 && selector % 4 != 3)
    return 0;
  const auto names =
      selector % 4 == 1 ? quarrix::FormulaNames::counters : quarrix::FormulaNames::replacement;
  quarrix::PreparedFormula prepared(input, names, values.bit_mask);
  std::mt19937 full_random(7);
  std::mt19937 prepared_random(7);
  const quarrix::FloatingPointHold hold;
  for (int round = 0; round < 2; ++round) {
    std::string full_text = input;
    if (names == quarrix::FormulaNames::counters)
      quarrix::translate_counter_names(full_text, values);
    else
      quarrix::translate_replacement_formula(full_text, input, values);
    float full = k_untouched;
    quarrix::evaluate_expression(full_text, full, full_random);
    float quick = k_untouched;
    const bool quick_ok = prepared.evaluate(values, quick, prepared_random);
    if (quick_ok != full_text.empty() || std::memcmp(&full, &quick, sizeof full) != 0 ||
        full_random != prepared_random)
      std::abort();
    for (std::size_t k = 1; k < fields.size(); ++k)
      fields[k] = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(fields[k]));
    values.object_number = -values.object_number;
    values.select_counter = -values.select_counter;
    values.found_count = -values.found_count;
  }
  return 0;
}
