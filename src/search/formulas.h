#pragma once

#include <cmath>
#include <string>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "evaluator/evaluator.h"
#include "state/program_state.h"

namespace quarrix {

// The special values as they stand: the object on screen, the current field and object,
// and the run's counters.
SpecialValues special_values(const ProgramState& ps);

// The form's checks of a newly typed formula: true when it evaluates. `tfound#` reads 0.
bool check_select_function(ProgramState& ps, const std::string& text);
bool check_replacement_function(ProgramState& ps, const std::string& text);

// For a formula the form has accepted: "" when the run can replay it from a recording,
// otherwise a note that it is rewritten at every step, with the product it most likely
// means where digits join a name ("runs slower: write 2*elemx").
std::string slow_formula_note(ProgramState& ps, const std::string& text, FormulaNames names);

// The run's formulas made ready once for all its evaluations (see PreparedFormula), at
// its start, and let go at its end; the run holds the floating-point state meanwhile.
void prepare_run_formulas(ProgramState& ps);
void release_run_formulas(ProgramState& ps);

// The run's evaluations; false when the evaluator reported "error". Outside a run the
// formula is translated and evaluated afresh.
bool evaluate_select_function(ProgramState& ps, float& result);
bool evaluate_replacement_function(ProgramState& ps, float& result);

std::string lower_case(std::string text);
bool contains_no_case(const std::string& text, const std::string& lower_needle);
// Nearest integer, halves to the even neighbour. Inline: every hit of a run asks it.
inline long long nearest_integer(double value) {
  // Far beyond every field's range, and still representable.
  constexpr double k_limit = 4611686018427387904.0;  // 2^62
  if (std::isnan(value))
    return 0;
  if (value > k_limit)
    return static_cast<long long>(k_limit);
  if (value < -k_limit)
    return -static_cast<long long>(k_limit);
#if defined(__x86_64__)
  // The conversion instruction rounds as llrint does (to nearest, ties to even, the mode
  // the program never changes) without a call into the maths library, on every hit.
  return _mm_cvtsd_si64(_mm_set_sd(value));
#else
  return std::llrint(value);
#endif
}

}  // namespace quarrix
