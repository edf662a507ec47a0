// A whole search-and-replace run, headless: Types All, Values All, Elements All, Objects
// All, Auto Replace with use Function "elemx+1", so every field of every object is a hit;
// on the largest map of the map maker and on one at the limits of map version 8.
// Reports the run's time, hits per second, the run against a whole process that does the
// same work in memory (`quarrix_memory_pass`, timed in the same benchmark), the part of
// the run that its reads and writes of the working copy take by themselves (as the
// held-writes rules have them), and how many times the
// evaluator's own time per evaluation the run takes per hit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "evaluator/evaluator.h"
#include "program_child.h"
#include "replace_run.h"
#include "search/search_form.h"
#include "state/program_state.h"

namespace {

namespace fs = std::filesystem;
using quarrix::bench::Child;
using quarrix::bench::TempDir;

constexpr int k_evaluation_rounds = 100000;
constexpr int k_passes_per_run = 5;

// The evaluator alone on the run's formula, seconds per evaluation.
double evaluation_seconds() {
  std::array<std::int32_t, 24> fields{};
  quarrix::SpecialValues values;
  values.fields = fields.data() + 1;  // field k at fields[k]
  values.field_count = 23;
  std::mt19937 random(1);
  std::string text;
  float result = 0;
  constexpr int k_rounds = k_evaluation_rounds;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < k_rounds; ++i) {
    fields[1] = i;
    quarrix::translate_replacement_formula(text, "elemx+1", values);
    quarrix::evaluate_expression(text, result, random);
    benchmark::DoNotOptimize(result);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / k_rounds;
}

// One whole process of the in-memory pass over `map`; negative when it failed.
double pass_seconds(const fs::path& map) {
  const fs::path out = map.parent_path() / "PASS.MAP";
  Child child({QUARRIX_MEMORY_PASS, map.string(), out.string()}, {.dir = map.parent_path()});
  const auto end = child.wait_end(std::chrono::seconds(60));
  if (!end || end->status != 0)
    return -1;
  return end->seconds;
}

// What the held-writes rules leave of the run when nothing is evaluated or drawn: every
// object of `map` read and written back once through the document, its writes held as
// the run holds them, seconds.
double io_floor_seconds(const fs::path& map) {
  quarrix::MapDocument doc;
  doc.open_map(map.string());
  doc.make_working_copy();
  const auto start = std::chrono::steady_clock::now();
  doc.hold_writes(true);
  quarrix::ObjectFields fields{};
  for (const quarrix::ObjectType type : quarrix::k_object_types)
    for (int n = 0; n < quarrix::object_count(doc.map_header, type); ++n) {
      doc.read_object(type, n, fields);
      doc.write_object(type, n, fields);
      doc.object_done();
      if (!doc.copy_usable())
        return -1;
    }
  doc.flush_writes();
  if (!doc.copy_usable())
    return -1;
  doc.hold_writes(false);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  doc.close_map();
  return took.count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void whole_replace_run(benchmark::State& state, const char* map_kind) {
  const TempDir dir;
  const fs::path source = dir.path() / "SOURCE.MAP";
  if (!dir.made() || !quarrix::bench::make_map(map_kind, source)) {
    state.SkipWithError("the map maker failed");
    return;
  }
  // The evaluator and the in-memory pass are timed around every run, so all the figures
  // see the same load.
  double evaluation_total = evaluation_seconds();
  int evaluations_timed = 1;
  std::vector<double> passes;
  std::vector<double> io_floors;
  double seconds = 0;
  std::int64_t hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path copy = dir.path() / "COPY.MAP";
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    quarrix::bench::HeadlessRun headless(copy);
    quarrix::ProgramState& ps = headless.ps;
    quarrix::TextConsole& console = headless.console;
    console.queue_script(quarrix::parse_key_script(quarrix::bench::k_replace_everything_keys));
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    quarrix::open_search_form(ps);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    state.PauseTiming();
    if (ps.run.run_status != "Finished" || !console.script_empty())
      state.SkipWithError("the run did not finish as scripted");
    seconds += took.count();
    hits += ps.run.found_count;
    ps.doc.close_map();
    evaluation_total += evaluation_seconds();
    ++evaluations_timed;
    for (int i = 0; i < k_passes_per_run; ++i) {
      const double pass = pass_seconds(source);
      if (pass < 0)
        state.SkipWithError("the in-memory pass failed");
      passes.push_back(pass);
    }
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    const double io_floor = io_floor_seconds(copy);
    if (io_floor < 0)
      state.SkipWithError("a write of the working copy failed");
    io_floors.push_back(io_floor);
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  const double run_seconds = seconds / runs;
  const double run_hits = static_cast<double>(hits) / runs;
  const double per_evaluation = evaluation_total / evaluations_timed;
  const double pass = median(passes);
  state.counters["run_s"] = run_seconds;
  state.counters["hits"] = run_hits;
  state.counters["hits_per_s"] = run_hits / run_seconds;
  state.counters["pass_s"] = pass;
  state.counters["run_over_pass"] = run_seconds / pass;
  const double io_floor = median(io_floors);
  state.counters["io_floor_s"] = io_floor;
  state.counters["io_floor_over_pass"] = io_floor / pass;
  state.counters["run_less_io_over_pass"] = (run_seconds - io_floor) / pass;
  state.counters["eval_us"] = per_evaluation * 1e6;
  state.counters["run_per_hit_over_eval"] = run_seconds / (run_hits * per_evaluation);
  // For counting instructions: how many runs and evaluations the figures cover.
  state.counters["runs"] = runs;
  state.counters["evaluations"] = static_cast<double>(evaluations_timed) * k_evaluation_rounds;
}
BENCHMARK_CAPTURE(whole_replace_run, largest, "largest")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(whole_replace_run, v8limits, "v8limits")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
