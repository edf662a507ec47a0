#pragma once

#include <array>
#include <random>
#include <string>
#include <string_view>

// The working parts of one evaluation, shared by its stages.
namespace quarrix::expression {

// Abandons the evaluation; caught once, by `evaluate_expression`.
struct EvaluationFault {};
[[noreturn]] inline void fault() {
  throw EvaluationFault{};
}

constexpr int k_slot_limit = 125;
constexpr char k_group_marker = static_cast<char>(255);

inline bool is_value_marker(char c) {
  return static_cast<unsigned char>(c) >= 128;
}

// The numbered values of one evaluation; slot k is written in the text as code 127 + k.
class ValueTable {
 public:
  // Rounds to single precision and takes the next slot; returns its marker.
  char store(long double value);
  // The slot behind a marker; any other character is a fault.
  float& at(char marker);
  int count() const { return count_; }
  float last() const { return slots_[static_cast<std::size_t>(count_)]; }

 private:
  std::array<float, k_slot_limit + 1> slots_{};
  int count_ = 0;
};

void replace_all(std::string& text, std::string_view from, std::string_view to);
void remove_blanks(std::string& text);
void to_lower_case(std::string& text);

// One doubled-sign folding pass.
void fold_doubled_signs(std::string& text);
// Folds a sign into the value after it, unless that value is an operand of ^, * or /.
void absorb_signs(std::string& text, ValueTable& values);

// Rewrites the text into value markers, operators, brackets and operation letters.
void normalise_expression(std::string& text, ValueTable& values, std::mt19937& random);
// Rewrites a bracket-free text into (normally) one value marker.
void reduce_expression(std::string& text, ValueTable& values);

// The functions by operation letter, and the two-operand operators by character or
// letter. Results are left at full precision; domain faults throw.
long double apply_function(char letter, float x);
long double apply_operator(char op, float left, float right);

}  // namespace quarrix::expression
