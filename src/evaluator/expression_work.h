#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// The working parts of one evaluation, shared by its stages.
namespace quarrix::expression {

// Abandons the evaluation; caught once, by `evaluate_expression`.
struct EvaluationFault {};
[[noreturn]] inline void fault() {
  throw EvaluationFault{};
}

// A recording met text whose rewriting would depend on the digits of a special value
// (they would join a neighbouring number, a binary literal or "log10"/"log2"): such a
// formula is rewritten afresh at every evaluation.
struct NotPreparable {};

constexpr int k_slot_limit = 125;
constexpr char k_group_marker = static_cast<char>(255);

inline bool is_value_marker(char c) {
  return static_cast<unsigned char>(c) >= 128;
}

// While a formula is recorded, a special value stands in its text as one placeholder
// character where its digits would be: input k (from 0) as code 1 + k, the random
// number of "rnd" as code 31. A text to evaluate never holds them: they fail the
// character checks of a live evaluation.
constexpr int k_input_limit = 30;
constexpr char k_random_placeholder = 31;
inline bool is_placeholder(char c) {
  return c >= 1 && c <= 31;
}
inline char input_placeholder(int input) {
  return static_cast<char>(1 + input);
}

// One thing an evaluation did to its value table, in order. A recorded formula is
// evaluated again by doing the same steps with the values of the moment.
struct Step {
  enum class Kind : std::uint8_t {
    literal,    // a number of the text: `value`
    input,      // special value `input`, as the literal of its digits
    random,     // the literal of the random number drawn last
    draw,       // "rnd": one random number drawn
    function,   // `op` applied to slot marker `a`
    operation,  // `op` applied to slot markers `a` and `b`
    sum,        // `a` + `b`
    negate,     // `a` negated in place
    fault,      // the rewriting failed here
  };
  Kind kind = Kind::fault;
  char op = 0;
  char a = 0;
  char b = 0;
  std::uint8_t input = 0;
  long double value = 0;
};
using Recording = std::vector<Step>;

// The numbered values of one evaluation; slot k is written in the text as code 127 + k.
// A recording table computes nothing: it notes each step (faulting only where the text
// itself is at fault), so that the steps can be done later with any values.
class ValueTable {
 public:
  ValueTable() = default;
  explicit ValueTable(Recording& recording) : recording_(&recording) {}

  bool recording() const { return recording_ != nullptr; }

  // Each takes the next slot and returns its marker. The operand markers must be slots
  // in use (anything else is a fault); results are rounded to single precision, and a
  // result that is not finite, or any invalid operation, division by zero or overflow
  // since the evaluation began, is a fault.
  char store_literal(long double value);
  char store_function(char letter, char argument);
  char store_operation(char op, char left, char right);
  char store_sum(char left, char right);
  // Recording only: the placeholders of special values and of "rnd".
  char store_input(int input);
  char store_random();
  void note_draw();

  void negate(char marker);
  int count() const { return count_; }
  float last() const { return slots_[static_cast<std::size_t>(count_)]; }

 private:
  char store(long double value);
  // The slot behind a marker; any other character is a fault.
  float& at(char marker);
  void note(Step step);

  Recording* recording_ = nullptr;
  std::array<float, k_slot_limit + 1> slots_;  // slots above count_ are never read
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
// Normalisation, the bracket groups and the last reduction; the value is the table's
// last slot (none is a fault).
void rewrite_expression(std::string& text, ValueTable& values, std::mt19937& random);

// The functions by operation letter, and the two-operand operators by character or
// letter. Results are left at full precision; domain faults throw.
long double apply_function(char letter, float x);
long double apply_operator(char op, float left, float right);

// The text that "rnd" becomes: one number in [0, 1) drawn from `random`.
std::string random_number_text(std::mt19937& random);
// The value of a run of digits and points: up to its second point; a lone point is 0.
float literal_value(std::string_view run);

}  // namespace quarrix::expression
