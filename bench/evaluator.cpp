#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "evaluator/evaluator.h"

namespace {

// The fields of a wall-sized object at a hit in its fifth field, as a search run gives
// them to its formulas.
struct HitFields {
  HitFields() {
    for (std::size_t k = 1; k < fields.size(); ++k)
      fields[k] = static_cast<std::int32_t>(37 * k);
    values.fields = fields.data() + 1;  // field k at fields[k]
    values.field_count = 23;
    values.field_number = 5;
  }
  HitFields(const HitFields&) = delete;
  HitFields& operator=(const HitFields&) = delete;

  std::array<std::int32_t, 24> fields{};
  quarrix::SpecialValues values;
};

// One replacement at a search hit: translating the stored formula, then evaluating it.
void replacement_formula(benchmark::State& state) {
  HitFields hit;
  quarrix::SpecialValues& values = hit.values;
  std::mt19937 random(1);
  std::string text;
  float result = 0;
  for (auto _ : state) {
    quarrix::translate_replacement_formula(text, "int(elemx*1.5)+elem(3) mod 16", values);
    quarrix::evaluate_expression(text, result, random);
    benchmark::DoNotOptimize(result);
    values.field_number = 1 + values.field_number % 23;
  }
  if (!text.empty())
    state.SkipWithError("the formula did not evaluate");
}
BENCHMARK(replacement_formula);

// The same formula prepared once, as a search run does, evaluated with changing values
// (all of one sign, so one recording serves them all).
void prepared_replacement_formula(benchmark::State& state) {
  HitFields hit;
  quarrix::SpecialValues& values = hit.values;
  std::mt19937 random(1);
  quarrix::PreparedFormula formula("int(elemx*1.5)+elem(3) mod 16",
                                   quarrix::FormulaNames::replacement, "");
  const quarrix::FloatingPointHold hold;
  float result = 0;
  bool ok = true;
  for (auto _ : state) {
    ok = formula.evaluate(values, result, random) && ok;
    benchmark::DoNotOptimize(result);
    values.field_number = 1 + values.field_number % 23;
  }
  if (!ok || !formula.replays(values))
    state.SkipWithError("the formula did not evaluate from its recording");
}
BENCHMARK(prepared_replacement_formula);

}  // namespace

BENCHMARK_MAIN();
