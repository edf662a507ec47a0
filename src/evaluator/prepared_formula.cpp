#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <limits>

#include "evaluator/evaluator.h"
#include "evaluator/expression_work.h"
#include "evaluator/special_names.h"

namespace quarrix {

namespace {

using namespace expression;

constexpr int k_fault_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
// Beyond this many sign patterns a formula's further patterns are rewritten afresh.
constexpr std::size_t k_variant_limit = 64;

// The literal that the digits of a value's text read as: the nearest single-precision
// number to the whole number, as the decimal reading gives it.
float literal_of_digits(std::int64_t v) {
  if (v == std::numeric_limits<std::int64_t>::min())
    return 0x1p63f;  // its magnitude, exactly
  return static_cast<float>(v < 0 ? -v : v);
}

// Whether a replay of `steps` must test the flags. Storing a number, an input or the
// random number drawn, negating, and adding two stored numbers (finite single-precision
// numbers, added in extended precision, which neither overflows nor is invalid) raise
// none of the fault flags but where the stored result is infinite, which the store
// catches, as long as overflow rounds to infinity (rounding to nearest, which the
// program never changes). Functions, operations and the draw may raise them.
bool tests_flags(const std::vector<Step>& steps) {
  return std::fegetround() != FE_TONEAREST ||
         std::any_of(steps.begin(), steps.end(), [](const Step& step) {
           return step.kind == Step::Kind::function || step.kind == Step::Kind::operation ||
                  step.kind == Step::Kind::draw;
         });
}

}  // namespace

// A recorded step in the form a replay does it. A number of the text is rounded once,
// here, as every store would round it; one that is not finite single precision fails
// the evaluation where it stands, as its store would.
PreparedFormula::ReplayStep PreparedFormula::replay_step(const Step& step) {
  using Kind = ReplayStep::Kind;
  const auto slot = [](char marker) {
    return static_cast<std::uint8_t>(static_cast<unsigned char>(marker) - 127);
  };
  switch (step.kind) {
    case Step::Kind::literal: {
      const auto rounded = static_cast<float>(step.value);
      if (!std::isfinite(rounded))
        return {.kind = Kind::fault};
      return {.kind = Kind::literal, .number = rounded};
    }
    case Step::Kind::input:
      return {.kind = Kind::input, .a = step.input};
    case Step::Kind::random:
      return {.kind = Kind::random};
    case Step::Kind::draw:
      return {.kind = Kind::draw};
    case Step::Kind::function:
      return {.kind = Kind::function, .op = step.op, .a = slot(step.a)};
    case Step::Kind::operation:
      return {.kind = Kind::operation, .op = step.op, .a = slot(step.a), .b = slot(step.b)};
    case Step::Kind::sum:
      return {.kind = Kind::sum, .a = slot(step.a), .b = slot(step.b)};
    case Step::Kind::negate:
      return {.kind = Kind::negate, .a = slot(step.a)};
    case Step::Kind::fault:
      break;
  }
  return {.kind = Kind::fault};
}

// The terms of `steps` when they are a sum folded from left to right: every number and
// input stored first (each negated at most where it is stored), then each sum adding the
// next of them to the sum before, each used once, the last sum the result. Empty when
// the steps are anything else.
std::vector<PreparedFormula::ChainTerm> PreparedFormula::chain_of(
    const std::vector<ReplayStep>& steps) {
  using Kind = ReplayStep::Kind;
  std::vector<ChainTerm> terms;  // slot k + 1 holds term k
  std::vector<ChainTerm> chain;
  std::vector<bool> used;
  std::size_t slots = 0;
  for (const ReplayStep& step : steps) {
    const bool storing_terms = chain.empty() && slots == terms.size();
    switch (step.kind) {
      case Kind::literal:
      case Kind::input:
        if (!storing_terms || step.a > 127)
          return {};
        terms.push_back(
            {.number = step.number,
             .input = static_cast<std::int8_t>(step.kind == Kind::input ? step.a : -1)});
        used.push_back(false);
        ++slots;
        break;
      case Kind::negate:
        if (!storing_terms || step.a < 1 || step.a > terms.size())
          return {};
        terms[step.a - 1u].negated = !terms[step.a - 1u].negated;
        break;
      case Kind::sum: {
        // The first sum adds two terms; each later one adds a term to the sum before.
        const std::size_t left = step.a;
        const std::size_t right = step.b;
        const bool left_ok =
            chain.empty() ? left >= 1 && left <= terms.size() && !used[left - 1] : left == slots;
        if (!left_ok || right < 1 || right > terms.size() || right == left || used[right - 1])
          return {};
        if (chain.empty()) {
          chain.push_back(terms[left - 1]);
          used[left - 1] = true;
        }
        chain.push_back(terms[right - 1]);
        used[right - 1] = true;
        ++slots;
        break;
      }
      default:
        return {};
    }
  }
  if (chain.empty() && terms.size() == 1)
    chain.push_back(terms[0]);  // one number, no sum
  if (std::find(used.begin(), used.end(), false) != used.end() && terms.size() > 1)
    return {};
  for (ChainTerm& term : chain)
    if (term.input < 0 && term.negated) {
      term.number = -term.number;
      term.negated = false;
    }
  return chain;
}

// The recorded steps done with the values of the moment. Each result is rounded and
// checked as a live evaluation's value table does when it stores it, except that the
// flags are tested once, at the end: a flag can only be raised by an operation whose
// result is stored (or that faults), and a stored result that raised one is either not
// finite (caught at once, as live) or makes the evaluation fail at its next store, so
// testing at the end gives the same outcome; and no store happens before the one draw
// of "rnd" but those of the formula's own binary numbers, whose values are known.
// Steps that cannot raise a flag without a result that is not finite (`tests_flags`
// false) are not tested at all.
//
// Two single-precision numbers are added in single precision: the live table adds them
// in extended precision and rounds the sum to single precision when it stores it, and
// with 64 bits of mantissa against 24 that double rounding gives the sum correctly
// rounded, the very number a single-precision addition gives (and infinity exactly
// where that one overflows). The literal of an input's digits is always finite.
bool PreparedFormula::replay(const Variant& variant,
                             const float* inputs,
                             std::mt19937& random,
                             float& result) {
  using Kind = ReplayStep::Kind;
  std::array<float, k_slot_limit + 1> slots;
  int count = 0;
  const auto store = [&slots, &count](long double value) {
    const auto rounded = static_cast<float>(value);
    if (!std::isfinite(rounded))
      return false;
    slots[static_cast<std::size_t>(++count)] = rounded;
    return true;
  };
  float random_value = 0;
  try {
    for (const ReplayStep& step : variant.steps) {
      switch (step.kind) {
        case Kind::literal:
          slots[static_cast<std::size_t>(++count)] = step.number;
          break;
        case Kind::input:
          slots[static_cast<std::size_t>(++count)] = inputs[step.a];
          break;
        case Kind::random:
          if (!store(random_value))
            return false;
          break;
        case Kind::draw:
          random_value = literal_value(random_number_text(random));
          break;
        case Kind::function:
          if (!store(apply_function(step.op, slots[step.a])))
            return false;
          break;
        case Kind::operation:
          if (!store(apply_operator(step.op, slots[step.a], slots[step.b])))
            return false;
          break;
        case Kind::sum: {
          const float sum = slots[step.a] + slots[step.b];
          if (!std::isfinite(sum))
            return false;
          slots[static_cast<std::size_t>(++count)] = sum;
          break;
        }
        case Kind::negate:
          slots[step.a] = -slots[step.a];
          break;
        case Kind::fault:
          return false;
      }
    }
  } catch (const EvaluationFault&) {
    return false;
  }
  if (variant.tests_flags && std::fetestexcept(k_fault_flags))
    return false;
  result = slots[static_cast<std::size_t>(count)];
  return true;
}

namespace {}  // namespace

PreparedFormula::PreparedFormula(std::string_view formula,
                                 FormulaNames names,
                                 std::string_view bit_mask)
    : formula_(formula), names_(names), bit_mask_(bit_mask) {
  // Control characters would be taken for placeholders.
  preparable_ = std::none_of(formula_.begin(), formula_.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 32; });
  if (!preparable_)
    return;
  PlaceholderNames placeholders;
  placeholders.bit_mask = bit_mask_;
  std::string text;
  try {
    translate_with_placeholders(text, formula_, names_, placeholders);
  } catch (const NotPreparable&) {
    preparable_ = false;
    return;
  }
  inputs_ = std::move(placeholders.inputs);
  reads_mask_ = placeholders.read_mask;
}

PreparedFormula::PreparedFormula() = default;
PreparedFormula::~PreparedFormula() = default;
PreparedFormula::PreparedFormula(const PreparedFormula&) = default;
PreparedFormula& PreparedFormula::operator=(const PreparedFormula&) = default;
PreparedFormula::PreparedFormula(PreparedFormula&&) noexcept = default;
PreparedFormula& PreparedFormula::operator=(PreparedFormula&&) noexcept = default;

bool PreparedFormula::mask_differs(const SpecialValues& values) const {
  return reads_mask_ && values.bit_mask != bit_mask_;
}

PreparedFormula::Variant PreparedFormula::record(std::uint32_t negatives) const {
  Variant variant;
  variant.negatives = negatives;
  PlaceholderNames placeholders;
  placeholders.negatives = negatives;
  placeholders.bit_mask = bit_mask_;
  std::string text;
  try {
    translate_with_placeholders(text, formula_, names_, placeholders);
    if (placeholders.inputs != inputs_)
      throw NotPreparable{};
    const FloatingPointHold floating_point;
    Recording steps;
    ValueTable values(steps);
    std::mt19937 no_draws;  // a recording notes where "rnd" draws, and draws nothing
    try {
      rewrite_expression(text, values, no_draws);
    } catch (const EvaluationFault&) {
      steps.push_back({.kind = Step::Kind::fault});
    }
    // Reading the formula's own numbers raised a flag: a live evaluation would fault at
    // a later store, which the recorded numbers would not repeat.
    if (std::fetestexcept(k_fault_flags))
      throw NotPreparable{};
    variant.tests_flags = tests_flags(steps);
    variant.steps.reserve(steps.size());
    for (const Step& step : steps)
      variant.steps.push_back(replay_step(step));
    if (!variant.tests_flags)
      variant.chain = chain_of(variant.steps);
  } catch (const NotPreparable&) {
    variant.afresh = true;
    variant.steps.clear();
  }
  return variant;
}

std::size_t PreparedFormula::find_variant(std::uint32_t negatives) {
  std::size_t k = 0;
  while (k < variants_.size() && variants_[k].negatives != negatives)
    ++k;
  if (k == variants_.size()) {
    if (variants_.size() == k_variant_limit)
      return k_variant_limit;
    variants_.push_back(record(negatives));
  }
  return k;
}

inline const PreparedFormula::Variant* PreparedFormula::variant_for(const SpecialValues& values,
                                                                    float* literals) {
  if (!preparable_ || mask_differs(values)) [[unlikely]]
    return nullptr;
  std::uint32_t negatives = 0;
  for (std::size_t k = 0; k < inputs_.size(); ++k) {
    const std::int64_t v = special_input_value(values, inputs_[k]);
    negatives |= static_cast<std::uint32_t>(v < 0) << k;
    literals[k] = literal_of_digits(v);
  }
  // A run meets the same pattern of signs hit after hit.
  if (last_variant_ >= variants_.size() || variants_[last_variant_].negatives != negatives)
      [[unlikely]] {
    const std::size_t found = find_variant(negatives);
    if (found == k_variant_limit)
      return nullptr;
    last_variant_ = found;
  }
  const Variant& variant = variants_[last_variant_];
  return variant.afresh ? nullptr : &variant;
}

bool PreparedFormula::evaluate(const SpecialValues& values, float& result, std::mt19937& random) {
  float literals[k_input_limit];
  const Variant* variant = variant_for(values, literals);
  if (variant == nullptr) [[unlikely]]
    return evaluate_afresh(values, result, random);
  // A live evaluation starts with no flags raised; a replay that tests none need not
  // clear them.
  if (!variant->chain.empty()) {
    // Single-precision sums, as the steps would do them; a sum that is not finite stays
    // so to the end, where the steps would have failed at it.
    const auto term = [&literals](const ChainTerm& t) {
      const float v = t.input < 0 ? t.number : literals[t.input];
      return t.negated ? -v : v;
    };
    float sum = term(variant->chain[0]);
    for (std::size_t k = 1; k < variant->chain.size(); ++k)
      sum += term(variant->chain[k]);
    if (!std::isfinite(sum))
      return false;
    result = sum;
    return true;
  }
  if (variant->tests_flags && std::fetestexcept(k_fault_flags))
    std::feclearexcept(k_fault_flags);
  return replay(*variant, literals, random, result);
}

bool PreparedFormula::evaluate_afresh(const SpecialValues& values,
                                      float& result,
                                      std::mt19937& random) {
  if (names_ == FormulaNames::counters) {
    afresh_text_ = formula_;
    translate_counter_names(afresh_text_, values);
  } else {
    translate_replacement_formula(afresh_text_, formula_, values);
  }
  evaluate_expression(afresh_text_, result, random);
  return afresh_text_.empty();
}

bool PreparedFormula::replays(const SpecialValues& values) {
  float literals[k_input_limit];
  return variant_for(values, literals) != nullptr;
}

}  // namespace quarrix
