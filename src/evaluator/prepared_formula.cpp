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

// The recorded steps done with the values of the moment. Each result is rounded and
// checked as a live evaluation's value table does when it stores it, except that the
// flags are tested once, at the end: a flag can only be raised by an operation whose
// result is stored (or that faults), and a stored result that raised one is either not
// finite (caught at once, as live) or makes the evaluation fail at its next store, so
// testing at the end gives the same outcome; and no store happens before the one draw
// of "rnd" but those of the formula's own binary numbers, whose values are known.
// Steps that cannot raise a flag without a result that is not finite (`tests_flags`
// false) are not tested at all.
bool replay(const std::vector<Step>& steps,
            const float* inputs,
            std::mt19937& random,
            float& result,
            bool tests_flags) {
  std::array<float, k_slot_limit + 1> slots;
  int count = 0;
  const auto store = [&slots, &count](long double value) {
    const auto rounded = static_cast<float>(value);
    if (!std::isfinite(rounded))
      return false;
    slots[static_cast<std::size_t>(++count)] = rounded;
    return true;
  };
  const auto slot = [&slots](char marker) -> float& {
    return slots[static_cast<std::size_t>(static_cast<unsigned char>(marker) - 127)];
  };
  float random_value = 0;
  try {
    for (const Step& step : steps) {
      bool stored = true;
      switch (step.kind) {
        case Step::Kind::literal:
          stored = store(step.value);
          break;
        case Step::Kind::input:
          stored = store(inputs[step.input]);
          break;
        case Step::Kind::random:
          stored = store(random_value);
          break;
        case Step::Kind::draw:
          random_value = literal_value(random_number_text(random));
          break;
        case Step::Kind::function:
          stored = store(apply_function(step.op, slot(step.a)));
          break;
        case Step::Kind::operation:
          stored = store(apply_operator(step.op, slot(step.a), slot(step.b)));
          break;
        case Step::Kind::sum:
          stored = store(static_cast<long double>(slot(step.a)) + slot(step.b));
          break;
        case Step::Kind::negate:
          slot(step.a) = -slot(step.a);
          break;
        case Step::Kind::fault:
          return false;
      }
      if (!stored)
        return false;
    }
  } catch (const EvaluationFault&) {
    return false;
  }
  if (tests_flags && std::fetestexcept(k_fault_flags))
    return false;
  result = slots[static_cast<std::size_t>(count)];
  return true;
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
    ValueTable values(variant.steps);
    std::mt19937 no_draws;  // a recording notes where "rnd" draws, and draws nothing
    try {
      rewrite_expression(text, values, no_draws);
    } catch (const EvaluationFault&) {
      variant.steps.push_back({.kind = Step::Kind::fault});
    }
    // Reading the formula's own numbers raised a flag: a live evaluation would fault at
    // a later store, which the recorded numbers would not repeat.
    if (std::fetestexcept(k_fault_flags))
      throw NotPreparable{};
  } catch (const NotPreparable&) {
    variant.afresh = true;
    variant.steps.clear();
  }
  variant.tests_flags = tests_flags(variant.steps);
  return variant;
}

const PreparedFormula::Variant* PreparedFormula::variant_for(const SpecialValues& values,
                                                             float* literals) {
  if (!preparable_ || mask_differs(values))
    return nullptr;
  std::uint32_t negatives = 0;
  for (std::size_t k = 0; k < inputs_.size(); ++k) {
    const std::int64_t v = special_input_value(values, inputs_[k]);
    negatives |= static_cast<std::uint32_t>(v < 0) << k;
    literals[k] = literal_of_digits(v);
  }
  if (last_variant_ >= variants_.size() || variants_[last_variant_].negatives != negatives) {
    last_variant_ = 0;
    while (last_variant_ < variants_.size() && variants_[last_variant_].negatives != negatives)
      ++last_variant_;
    if (last_variant_ == variants_.size()) {
      if (variants_.size() == k_variant_limit)
        return nullptr;
      variants_.push_back(record(negatives));
    }
  }
  const Variant& variant = variants_[last_variant_];
  return variant.afresh ? nullptr : &variant;
}

bool PreparedFormula::evaluate(const SpecialValues& values, float& result, std::mt19937& random) {
  float literals[k_input_limit];
  const Variant* variant = variant_for(values, literals);
  if (variant == nullptr)
    return evaluate_afresh(values, result, random);
  // A live evaluation starts with no flags raised; a replay that tests none need not
  // clear them.
  if (variant->tests_flags && std::fetestexcept(k_fault_flags))
    std::feclearexcept(k_fault_flags);
  return replay(variant->steps, literals, random, result, variant->tests_flags);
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
