#pragma once

#include <cfenv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quarrix {

namespace expression {
struct Step;
struct SpecialInput;
}  // namespace expression

// Holds the caller's floating-point flags and modes aside for the life of the object, in
// the non-stop mode the evaluator tests its flags in.
class FloatingPointHold {
 public:
  FloatingPointHold();
  ~FloatingPointHold();
  FloatingPointHold(const FloatingPointHold&) = delete;
  FloatingPointHold& operator=(const FloatingPointHold&) = delete;

 private:
  std::fenv_t saved_;
};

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

// The translation a formula goes through before it is evaluated: the counter names of
// `translate_counter_names` (the text given as it is), or `translate_replacement_formula`.
enum class FormulaNames { counters, replacement };

// A formula evaluated again and again with changing special values, as the search run
// does at every step and hit. Its text is translated and rewritten once for each pattern
// of signs of the values it reads (the only thing about a value that changes the
// rewriting; its digits become one number of their own), and each evaluation only does
// the recorded steps with the values of the moment. The outcome is that of translating
// the formula with `values` and calling `evaluate_expression`: the same value or the
// same error, the same numbers drawn for "rnd", the same rounding and checks. A formula
// whose rewriting would depend on the digits of a value (2elemx, log elemx, a value in a
// binary number or in an element reference) is rewritten afresh every time.
class PreparedFormula {
 public:
  PreparedFormula();
  // `bit_mask` is the mask text "bitmask" and "!bitmask" read; the values handed to
  // `evaluate` must carry the same one.
  PreparedFormula(std::string_view formula, FormulaNames names, std::string_view bit_mask);
  ~PreparedFormula();
  PreparedFormula(const PreparedFormula&);
  PreparedFormula& operator=(const PreparedFormula&);
  PreparedFormula(PreparedFormula&&) noexcept;
  PreparedFormula& operator=(PreparedFormula&&) noexcept;

  const std::string& formula() const { return formula_; }
  FormulaNames names() const { return names_; }
  const std::string& bit_mask() const { return bit_mask_; }

  // True with the value in `result`, or false for the error result ("error"), leaving
  // `result` alone. Called while a FloatingPointHold is alive: the flags it tests are
  // cleared here when raised (a formula whose steps cannot raise them without a result
  // that is not finite tests none), and the flags of its arithmetic stay raised
  // afterwards.
  bool evaluate(const SpecialValues& values, float& result, std::mt19937& random);

  // For tests: true when an evaluation with `values` does recorded steps, false when
  // it rewrites the text afresh (the sign pattern of `values` is recorded if new; nothing
  // is drawn). And how many sign patterns have been recorded.
  bool replays(const SpecialValues& values);
  std::size_t patterns_recorded() const { return variants_.size(); }

 private:
  // One recorded step as a replay does it: slots by their index, a number of the text
  // already rounded to single precision.
  struct ReplayStep {
    enum class Kind : std::uint8_t {
      literal,    // `number`, stored
      input,      // the literal of input `a`'s digits, stored
      random,     // the literal of the random number drawn last, stored
      draw,       // "rnd": one random number drawn
      function,   // `op` applied to slot `a`, stored
      operation,  // `op` applied to slots `a` and `b`, stored
      sum,        // slot `a` + slot `b`, stored
      negate,     // slot `a` negated in place
      fault,      // the evaluation fails here
    };
    Kind kind = Kind::fault;
    char op = 0;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    float number = 0;
  };
  // One number of a sum folded from left to right: input `input` (the literal of its
  // digits), negated or not, or, with `input` -1, `number`.
  struct ChainTerm {
    float number = 0;
    std::int8_t input = -1;
    bool negated = false;
  };
  struct Variant {
    std::uint32_t negatives = 0;  // bit k: input k is negative
    bool afresh = false;
    bool tests_flags = true;  // whether a replay tests the fault flags
    std::vector<ReplayStep> steps;
    // When the steps only store numbers and inputs, negate them and add them up from
    // left to right (elemx+1, elem(2)-elemx-3): the terms in that order, which a replay
    // adds without going through the steps.
    std::vector<ChainTerm> chain;
  };

  static std::vector<ChainTerm> chain_of(const std::vector<ReplayStep>& steps);

  static ReplayStep replay_step(const expression::Step& step);
  static bool replay(const Variant& variant,
                     const float* inputs,
                     std::mt19937& random,
                     float& result);

  bool evaluate_afresh(const SpecialValues& values, float& result, std::mt19937& random);
  bool mask_differs(const SpecialValues& values) const;
  // The variant for the signs of `values` (recorded when new), with the literals that
  // the inputs' digits read as in `literals`; null when the evaluation must be done
  // afresh.
  const Variant* variant_for(const SpecialValues& values, float* literals);
  // The index of the variant for `negatives`, recorded when new; the limit of patterns
  // (an index past every variant) when there are too many to record another.
  std::size_t find_variant(std::uint32_t negatives);
  Variant record(std::uint32_t negatives) const;

  std::string formula_;
  FormulaNames names_ = FormulaNames::replacement;
  std::string bit_mask_;
  bool preparable_ = false;
  bool reads_mask_ = false;
  std::vector<expression::SpecialInput> inputs_;
  std::vector<Variant> variants_;
  std::size_t last_variant_ = 0;  // the pattern of the latest evaluation
  std::string afresh_text_;
};

// Where a formula joins the digits of a special value to a number or another value
// ("2elemx", "elemx.5", "object#found#"), the product it most likely means: "2*elemx".
// "" when it joins none. Such a formula is rewritten afresh at every evaluation.
std::string joined_name_product(std::string_view formula, FormulaNames names);

}  // namespace quarrix
