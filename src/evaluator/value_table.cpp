/*
 * Keeps the intermediate values of an expression in numbered slots, and tidies the text that
 * refers to them by one-character markers. A live table computes, checks and stores each value; a
 * recording one only counts slots and notes the steps. Both number the slots alike, as does the
 * replay of the steps, so a recorded marker finds its value later. Signs are folded first, then
 * absorbed into the values they precede.
 */
#include <cfenv>
#include <cmath>

#include "evaluator/expression_work.h"

namespace quarrix::expression {

char ValueTable::store(long double value) {
  if (count_ == k_slot_limit)
    fault();
  if (recording_ != nullptr) {
    // No value is kept, but the marker is the one a live table gives: slot 1 is character 128.
    ++count_;
    return static_cast<char>(127 + count_);
  }
  const auto rounded = static_cast<float>(value);
  // Underflow and inexact results pass; everything else that went wrong on the way
  // here shows in the flags or in the rounded value.
  if (!std::isfinite(rounded) || std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW))
    fault();
  ++count_;
  slots_[static_cast<std::size_t>(count_)] = rounded;
  return static_cast<char>(127 + count_);
}

float& ValueTable::at(char marker) {
  const int slot = static_cast<unsigned char>(marker) - 127;
  // Operators, letters and digits have codes below 128, so they fail here.
  if (slot < 1 || slot > count_)
    fault();
  return slots_[static_cast<std::size_t>(slot)];
}

void ValueTable::note(Step step) {
  recording_->push_back(step);
}

// A recording notes a step once the step has passed every check of the text, so that a
// recorded step never needs a check of its own.
char ValueTable::store_literal(long double value) {
  const char marker = store(value);
  if (recording_ != nullptr)
    note({.kind = Step::Kind::literal, .value = value});
  return marker;
}

char ValueTable::store_function(char letter, char argument) {
  if (recording_ != nullptr) {
    // Called only for its check of the marker.
    at(argument);
    const char marker = store(0);
    note({.kind = Step::Kind::function, .op = letter, .a = argument});
    return marker;
  }
  return store(apply_function(letter, at(argument)));
}

char ValueTable::store_operation(char op, char left, char right) {
  if (recording_ != nullptr) {
    at(left);
    at(right);
    const char marker = store(0);
    note({.kind = Step::Kind::operation, .op = op, .a = left, .b = right});
    return marker;
  }
  const float left_value = at(left);
  const float right_value = at(right);
  return store(apply_operator(op, left_value, right_value));
}

char ValueTable::store_sum(char left, char right) {
  if (recording_ != nullptr) {
    at(left);
    at(right);
    const char marker = store(0);
    note({.kind = Step::Kind::sum, .a = left, .b = right});
    return marker;
  }
  const float left_value = at(left);
  return store(static_cast<long double>(left_value) + at(right));
}

// Notes its step without testing recording_, so it needs a recording table. The 0 is a filler;
// replay supplies the value.
char ValueTable::store_input(int input) {
  const char marker = store(0);
  note({.kind = Step::Kind::input, .input = static_cast<std::uint8_t>(input)});
  return marker;
}

// At replay this loads the number that the latest draw step produced, so uses after one draw
// agree.
char ValueTable::store_random() {
  const char marker = store(0);
  note({.kind = Step::Kind::random});
  return marker;
}

void ValueTable::note_draw() {
  note({.kind = Step::Kind::draw});
}

// Changes the slot in place and takes no new one, so the marker in the text stays valid.
void ValueTable::negate(char marker) {
  float& v = at(marker);
  if (recording_ != nullptr)
    note({.kind = Step::Kind::negate, .a = marker});
  else
    v = -v;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // An empty match would never move the search forward.
  if (from.empty())
    return;
  std::size_t pos = text.find(from);
  if (pos == std::string::npos)
    return;
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (pos != std::string::npos) {
    out.append(text, start, pos - start);
    out.append(to);
    start = pos + from.size();
    // Text just put in is not searched again: with "--" to "+", "---" becomes "+-".
    pos = text.find(from, start);
  }
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

void remove_blanks(std::string& text) {
  std::erase(text, ' ');
}

void to_lower_case(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
}

void fold_doubled_signs(std::string& text) {
  // The order matters: "*--" first becomes "*+", which the last pair then turns into "*".
  static constexpr std::string_view k_folds[][2] = {
      {"--", "+"}, {"++", "+"}, {"-+", "-"}, {"+-", "-"}, {"**", "*"}, {"//", "/"},
      {"^^", "^"}, {"(+", "("}, {"^+", "^"}, {"/+", "/"}, {"*+", "*"},
  };
  remove_blanks(text);
  for (const auto& fold : k_folds)
    replace_all(text, fold[0], fold[1]);
}

void absorb_signs(std::string& text, ValueTable& values) {
  remove_blanks(text);
  const std::size_t n = text.size();
  for (std::size_t i = 1; i < n; ++i) {
    if (!is_value_marker(text[i]) || (text[i - 1] != '+' && text[i - 1] != '-'))
      continue;
    // A sign before a value that * / or ^ follows waits for that operator's result, so -3^2 is -9.
    const char next = i + 1 < n ? text[i + 1] : ' ';
    if (next == '*' || next == '/' || next == '^')
      continue;
    if (text[i - 1] == '-')
      values.negate(text[i]);
    // Blanked rather than erased, so that i and n stay right during the scan.
    text[i - 1] = ' ';
  }
  remove_blanks(text);
}

}  // namespace quarrix::expression
