#include <charconv>
#include <cstdint>
#include <string_view>

#include "evaluator/expression_work.h"
#include "evaluator/number_text.h"

namespace quarrix::expression {

namespace {

// Binary literals introduced by `prefix`; `inverted` reads every digit flipped.
void replace_binary_literals(std::string& text,
                             std::string_view prefix,
                             bool inverted,
                             ValueTable& values) {
  for (;;) {
    const std::size_t pos = text.find(prefix);
    if (pos == std::string::npos)
      return;
    const std::size_t run_start = pos + prefix.size();
    if (run_start == text.size()) {
      text.erase(pos);
      return;
    }
    std::size_t run_end = run_start;
    long double value = 0;
    while (run_end < text.size() && (text[run_end] == '0' || text[run_end] == '1')) {
      const bool one = (text[run_end] == '1') != inverted;
      value = value * 2 + (one ? 1 : 0);
      ++run_end;
    }
    // A special value's digits would go on with the run.
    if (values.recording() && run_end < text.size() && is_placeholder(text[run_end]))
      throw NotPreparable{};
    const char marker = values.store_literal(value);
    text.replace(pos, run_end - pos, 1, marker);
  }
}

constexpr std::string_view k_number_chars = "0123456789.";

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '.';
}

// The number that starts at `pos` becomes one marker of the value table, the rest of its
// digits blanks; returns where the number ended.
std::size_t store_number_at(std::string& text, std::size_t pos, ValueTable& values) {
  std::size_t end = text.find_first_not_of(k_number_chars, pos);
  if (end == std::string::npos)
    end = text.size();
  text[pos] = values.store_literal(literal_value(std::string_view(text).substr(pos, end - pos)));
  for (std::size_t i = pos + 1; i < end; ++i)
    text[i] = ' ';
  return end;
}

void replace_number_literals(std::string& text, ValueTable& values) {
  for (std::size_t pos = text.find_first_of(k_number_chars); pos != std::string::npos;)
    pos = text.find_first_of(k_number_chars, store_number_at(text, pos, values));
}

// The same for a recording, where each placeholder is one literal of its own (the digits
// of a special value), provided no number or other placeholder touches it.
void record_number_literals(std::string& text, ValueTable& values) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!is_placeholder(text[i]))
      continue;
    const auto joins = [](char c) { return is_number_char(c) || is_placeholder(c); };
    if ((i > 0 && joins(text[i - 1])) || (i + 1 < text.size() && joins(text[i + 1])))
      throw NotPreparable{};
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (is_placeholder(c)) {
      text[pos++] = c == k_random_placeholder ? values.store_random()
                                              : values.store_input(c - input_placeholder(0));
      continue;
    }
    if (!is_number_char(c)) {
      ++pos;
      continue;
    }
    pos = store_number_at(text, pos, values);
  }
}

bool brackets_balance(const std::string& text) {
  long depth = 0;
  for (const char c : text) {
    if (c == '(')
      ++depth;
    else if (c == ')' && --depth < 0)
      return false;
  }
  return depth == 0;
}

}  // namespace

// One number in [0, 1) with exactly seven decimals, so that its text is exact.
std::string random_number_text(std::mt19937& random) {
  constexpr std::uint32_t k_range = 10'000'000;
  constexpr std::uint32_t k_accept_below = 4'290'000'000u;  // a whole number of ranges
  std::uint32_t draw = random();
  while (draw >= k_accept_below)
    draw = random();
  std::string text = number_text((draw % k_range) / 1e7, 7);
  return text.substr(1);
}

float literal_value(std::string_view run) {
  const std::size_t second_point = run.find('.', run.find('.') + 1);
  const std::string_view number = run.substr(0, second_point);
  if (number.find_first_of("0123456789") == std::string_view::npos)
    return 0;
  float value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  static_cast<void>(end);
  if (error == std::errc::result_out_of_range) {
    // Too small for single precision is zero; too large is a fault.
    const std::string_view whole = number.substr(0, number.find('.'));
    if (whole.find_first_not_of('0') != std::string_view::npos)
      fault();
    return 0;
  }
  if (error != std::errc{})
    fault();
  return value;
}

void normalise_expression(std::string& text, ValueTable& values, std::mt19937& random) {
  // "acn" is the name the help screen gives the arccosine.
  static constexpr std::string_view k_names[][2] = {
      {"asn", "J"}, {"acs", "K"}, {"acn", "K"}, {"fact", "L"},  {"deg", "M"},
      {"rad", "N"}, {"tan", "O"}, {"abs", "A"}, {"int", "B"},   {"sgn", "C"},
      {"sin", "D"}, {"cos", "E"}, {"atn", "F"}, {"log10", "G"}, {"log2", "H"},
      {"log", "I"}, {"and", "Z"}, {"xor", "X"}, {"or", "Y"},    {"mod", "W"},
  };

  to_lower_case(text);
  for (int pass = 0; pass < 5; ++pass)
    fold_doubled_signs(text);
  for (char& c : text) {
    if (c == '[' || c == '{')
      c = '(';
    else if (c == ']' || c == '}')
      c = ')';
  }
  const bool recording = values.recording();
  constexpr std::string_view k_allowed = "0123456789.()^*/+-abcdefgilmnoprstx&";
  for (const char c : text)
    if (k_allowed.find(c) == std::string_view::npos && !(recording && is_placeholder(c)))
      fault();

  replace_all(text, "pi", "3.14159265358979");
  replace_binary_literals(text, "&b", false, values);
  replace_binary_literals(text, "&not", true, values);
  if (text.find("rnd") != std::string::npos) {
    if (recording) {
      values.note_draw();
      replace_all(text, "rnd", std::string_view(&k_random_placeholder, 1));
    } else {
      replace_all(text, "rnd", random_number_text(random));
    }
  }
  for (const auto& name : k_names) {
    // "log" and the digits of a special value after it might read as "log10" or "log2".
    if (recording && name[0] == "log10")
      for (std::size_t at = text.find("log"); at != std::string::npos;
           at = text.find("log", at + 1))
        if (at + 3 < text.size() && is_placeholder(text[at + 3]))
          throw NotPreparable{};
    replace_all(text, name[0], name[1]);
  }

  for (const char c : text) {
    constexpr std::string_view k_kept = "0123456789.()^*/+-ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (k_kept.find(c) == std::string_view::npos && !is_value_marker(c) &&
        !(recording && is_placeholder(c)))
      fault();
  }

  if (recording)
    record_number_literals(text, values);
  else
    replace_number_literals(text, values);
  absorb_signs(text, values);
  if (!brackets_balance(text))
    fault();
}

}  // namespace quarrix::expression
