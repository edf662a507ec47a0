#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace quarrix {

// Computes the value of an arithmetic expression. On success `expression_text` becomes
// "" and `result` holds the value; on failure the text becomes "error" and `result` keeps
// what it held. "rnd" draws one number per expression from `random`.
void evaluate_expression(std::string& expression_text, float& result, std::mt19937& random);

// What the special names of a formula read: a view of the current object and of the
// running search, supplied by the caller.
struct SpecialValues {
  const std::int32_t* fields = nullptr;  // field k (1..field_count) at fields[k - 1]
  int field_count = 0;                   // fields beyond it (up to 23) read as 0
  int field_number = 1;                  // "elemx" and "found#"
  int object_number = 0;                 // "object#"
  std::int64_t select_counter = 0;       // "select#"
  std::int64_t found_count = 0;          // "tfound#"
  std::string_view bit_mask;             // 16 "0"/"1" digits, empty before the first use
};

// The counter names (object#, select#, tfound#, found#), after lower-casing the text.
void translate_counter_names(std::string& text, const SpecialValues& values);
// elemx, elem(k), !bitmask and bitmask (lower case only), then the counter names.
void translate_special_names(std::string& text, const SpecialValues& values);
// `text` becomes the lower-cased formula, then goes through `translate_special_names`.
void translate_replacement_formula(std::string& text,
                                   std::string_view formula,
                                   const SpecialValues& values);

}  // namespace quarrix
