/*
 * Checks and evaluates the two formulas of a search, the one that selects objects and the one that
 * gives replacement values. Outside a run a formula is translated into the shared
 * ps.expression_text and evaluated from there. Between prepare_run_formulas and
 * release_run_formulas the prepared forms in ps.run are used instead. Both ways report failure by
 * returning false with "error" in ps.expression_text, so callers need not know which one was
 * taken.
 */
#include "search/formulas.h"

#include <cctype>
#include <cmath>

#include "document/field_catalogue.h"

namespace quarrix {

namespace {

// Works on a copy, so result keeps its former value when the evaluation fails. That incoming value
// is also what the evaluator starts from.
bool evaluate_text(ProgramState& ps, float& result) {
  float value = result;
  evaluate_expression(ps.expression_text, value, ps.random);
  if (ps.expression_text == "error")
    return false;
  result = value;
  return true;
}

// Apart from the run's every hit, which rarely fails.
[[gnu::noinline]] void leave_error_text(ProgramState& ps) {
  ps.expression_text = "error";
}

}  // namespace

SpecialValues special_values(const ProgramState& ps) {
  SpecialValues v;
  // A pointer into ps.object_fields, not a copy: the values follow later changes of the object,
  // and ps must outlive them.
  v.fields = ps.object_fields.data();
  v.field_count = field_count(ps.current_type);
  v.field_number = ps.current_field;
  v.object_number = ps.current_object;
  v.select_counter = ps.run.select_counter;
  v.found_count = ps.run.found_count;
  v.bit_mask = ps.search.bit_mask;
  return v;
}

namespace {

// As translating the formula into the shared expression text and evaluating it leave
// the text and the result.
inline bool evaluate_prepared(ProgramState& ps, PreparedFormula& formula, float& result) {
  const bool ok = formula.evaluate(special_values(ps), result, ps.random);
  if (ok) [[likely]]
    ps.expression_text.clear();
  else
    leave_error_text(ps);
  return ok;
}

}  // namespace

bool check_select_function(ProgramState& ps, const std::string& text) {
  SpecialValues v = special_values(ps);
  v.found_count = 0;
  ps.expression_text = lower_case(text);
  translate_counter_names(ps.expression_text, v);
  float result = 0.0f;
  return evaluate_text(ps, result);
}

bool check_replacement_function(ProgramState& ps, const std::string& text) {
  SpecialValues v = special_values(ps);
  v.found_count = 0;
  ps.expression_text = lower_case(text);
  translate_special_names(ps.expression_text, v);
  float result = 0.0f;
  return evaluate_text(ps, result);
}

// An empty note means that the recording can be replayed. The note only informs; it does not
// reject the formula.
std::string slow_formula_note(ProgramState& ps, const std::string& text, FormulaNames names) {
  // Prepared as the run prepares it, and tried on the values of the moment.
  PreparedFormula formula(names == FormulaNames::counters ? lower_case(text) : text, names,
                          ps.search.bit_mask);
  SpecialValues values = special_values(ps);
  values.found_count = 0;
  if (formula.replays(values))
    return "";
  const std::string product = joined_name_product(text, names);
  return product.empty() ? "runs slower" : "runs slower: write " + product;
}

// Takes the texts and the mask as they stand now. Later changes to the settings reach the run's
// evaluations only after another call.
void prepare_run_formulas(ProgramState& ps) {
  SearchRun& r = ps.run;
  const SearchSettings& s = ps.search;
  r.select_formula = PreparedFormula(lower_case(s.select_function), FormulaNames::counters, "");
  r.replacement_formula =
      PreparedFormula(s.replacement_function, FormulaNames::replacement, s.bit_mask);
  r.formulas_prepared = true;
}

// Only the flag goes down. The prepared formulas stay in place unused, and evaluation returns to
// translating the text each time.
void release_run_formulas(ProgramState& ps) {
  ps.run.formulas_prepared = false;
}

bool evaluate_select_function(ProgramState& ps, float& result) {
  if (ps.run.formulas_prepared)
    return evaluate_prepared(ps, ps.run.select_formula, result);
  ps.expression_text = lower_case(ps.search.select_function);
  translate_counter_names(ps.expression_text, special_values(ps));
  return evaluate_text(ps, result);
}

bool evaluate_replacement_function(ProgramState& ps, float& result) {
  if (ps.run.formulas_prepared)
    return evaluate_prepared(ps, ps.run.replacement_formula, result);
  translate_replacement_formula(ps.expression_text, ps.search.replacement_function,
                                special_values(ps));
  return evaluate_text(ps, result);
}

std::string lower_case(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be;
  // hence the cast to unsigned char.
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only the text is lowered. A needle containing a capital letter would never be found.
bool contains_no_case(const std::string& text, const std::string& lower_needle) {
  return lower_case(text).find(lower_needle) != std::string::npos;
}

}  // namespace quarrix
