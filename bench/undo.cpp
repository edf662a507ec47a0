// Undo, redo and the journal on the largest map of the map maker:
// - U and Ctrl+R in turn through the whole program's loop, against "+" in the same run;
// - undo and redo of a search-and-replace run over every field of the map (257,024
//   values), and the run itself, which journals every change;
// - one committed edit with the history and the journal, against the write of the
//   object alone (how an edit was committed before there was a journal), and with the
//   journal brought to the disk as a terminal's key wait does;
// - the program's peak memory after such a run, its undo and redo.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "document/map_document.h"
#include "search/search_form.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "state/program_state.h"

#include "program_child.h"
#include "replace_run.h"

namespace {

namespace fs = std::filesystem;
using quarrix::ObjectType;
using quarrix::bench::k_replace_everything_keys;
using Seconds = std::chrono::duration<double>;

constexpr int k_keys = 10000;

struct LargestMap {
  quarrix::bench::TempDir dir;
  bool made = dir.made() && quarrix::bench::make_map("largest", map());
  fs::path map() const { return dir.path() / "LARGEST.MAP"; }
};

// Seconds of the whole program playing `keys` headless; false in `ok` unless it quit
// with every key taken.
double play(const fs::path& map, const std::string& keys, bool& ok) {
  quarrix::MemoryBackend backend;
  quarrix::TextConsole console(backend, true);
  console.queue_script(quarrix::parse_key_script(keys));
  quarrix::ProgramState ps(console, quarrix::shell_screens());
  const auto start = std::chrono::steady_clock::now();
  const quarrix::ProgramEnd end = quarrix::run_program(ps, map.string());
  const double took = Seconds(std::chrono::steady_clock::now() - start).count();
  ok = ok && end == quarrix::ProgramEnd::quit && console.script_empty();
  return took;
}

bool write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

std::string repeated(const std::string& cycle, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += cycle + " ";
  return text;
}

// One edit, then U and Ctrl+R in turn ending with U (so "q" quits without a question
// only if the keys did their work), each key against a "+" of the same run.
void undo_redo_keys(benchmark::State& state) {
  const fs::path home = fs::current_path();
  const LargestMap largest;
  if (!largest.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  const std::string edit = "Down Enter Del \"5\" Enter ";
  double undo_redo_s = 0;
  double plus_s = 0;
  for (auto _ : state) {
    bool ok = true;
    const double edit_only = play(largest.map(), edit + "\"u\" \"q\"", ok);
    const double undo_redo =
        play(largest.map(), edit + repeated("\"u\" Ctrl+R", k_keys / 2) + "\"u\" \"q\"", ok);
    const double quit_only = play(largest.map(), "\"q\"", ok);
    const double plus = play(largest.map(), repeated("\"+\"", k_keys) + "\"q\"", ok);
    if (!ok) {
      state.SkipWithError("the keys did not undo and redo as they should");
      break;
    }
    undo_redo_s += undo_redo - edit_only;
    plus_s += plus - quit_only;
  }
  fs::current_path(home);
  const double runs = static_cast<double>(state.iterations());
  state.counters["undo_redo_us_per_key"] = undo_redo_s / runs / k_keys * 1e6;
  state.counters["plus_us_per_key"] = plus_s / runs / k_keys * 1e6;
  state.counters["undo_redo_minus_plus_us"] = (undo_redo_s - plus_s) / runs / k_keys * 1e6;
}
BENCHMARK(undo_redo_keys)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string working_copy_bytes(quarrix::MapDocument& doc) {
  doc.flush_writes();
  return quarrix::bench::file_bytes(doc.working_copy_path());
}

void undo_of_the_largest_run(benchmark::State& state) {
  const LargestMap largest;
  if (!largest.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  double run_s = 0, undo_s = 0, redo_s = 0, count_s = 0;
  double values = 0, values_changed = 0, history_mb = 0, journal_mb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path copy = largest.dir.path() / "COPY.MAP";
    fs::copy_file(largest.map(), copy, fs::copy_options::overwrite_existing);
    quarrix::bench::HeadlessRun headless(copy);
    quarrix::ProgramState& ps = headless.ps;
    const std::string opened = working_copy_bytes(ps.doc);
    headless.console.queue_script(quarrix::parse_key_script(k_replace_everything_keys));
    state.ResumeTiming();

    auto start = std::chrono::steady_clock::now();
    quarrix::open_search_form(ps);
    run_s += Seconds(std::chrono::steady_clock::now() - start).count();
    const std::string after = working_copy_bytes(ps.doc);

    start = std::chrono::steady_clock::now();
    const auto undone = ps.doc.undo();
    undo_s += Seconds(std::chrono::steady_clock::now() - start).count();
    // What the undo message counts: the values the step changed, each once.
    start = std::chrono::steady_clock::now();
    values_changed = static_cast<double>(ps.doc.history().values_changed(*undone));
    count_s += Seconds(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    const bool back = working_copy_bytes(ps.doc) == opened;
    state.ResumeTiming();

    start = std::chrono::steady_clock::now();
    ps.doc.redo();
    redo_s += Seconds(std::chrono::steady_clock::now() - start).count();

    state.PauseTiming();
    const bool again = working_copy_bytes(ps.doc) == after;
    if (ps.run.run_status != "Finished" || !undone || !back || !again || !ps.doc.copy_usable()) {
      state.SkipWithError("the run, its undo or its redo did not give the bytes they should");
      break;
    }
    values = static_cast<double>(undone->count);
    history_mb = static_cast<double>(ps.doc.history().memory_bytes()) / (1024 * 1024);
    journal_mb = static_cast<double>(fs::file_size(ps.doc.journal_path())) / (1024 * 1024);
    ps.doc.close_map();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["values"] = values;
  state.counters["values_changed"] = values_changed;
  state.counters["count_ms"] = count_s / runs * 1e3;
  state.counters["run_s"] = run_s / runs;
  state.counters["undo_ms"] = undo_s / runs * 1e3;
  state.counters["redo_ms"] = redo_s / runs * 1e3;
  state.counters["history_MB"] = history_mb;
  state.counters["journal_MB"] = journal_mb;
}
BENCHMARK(undo_of_the_largest_run)->Unit(benchmark::kMillisecond)->Iterations(3);

// One committed value: the document's commit (history, journal record, object write)
// against the object write alone, and with the journal synced after it.
void one_edit(benchmark::State& state) {
  const LargestMap largest;
  if (!largest.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  constexpr int k_edits = 5000;
  double with_s = 0, without_s = 0, synced_s = 0;
  for (auto _ : state) {
    quarrix::MapDocument doc;
    doc.open_map(largest.map().string());
    doc.make_working_copy();
    quarrix::ObjectFields fields{};
    // Each edit on its own object, as a user moves from object to object.
    auto edits = [&](int pass, auto commit) {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < k_edits; ++i) {
        const int wall = i % 8192;
        doc.read_object(ObjectType::wall, wall, fields);
        commit(wall, 1000 + pass * k_edits + i);
      }
      return Seconds(std::chrono::steady_clock::now() - start).count();
    };
    without_s += edits(0, [&](int wall, int v) {
      fields[7] = v;  // picnum
      doc.write_object(ObjectType::wall, wall, fields);
    });
    with_s +=
        edits(1, [&](int wall, int v) { doc.commit_field(ObjectType::wall, wall, fields, 7, v); });
    synced_s += edits(2, [&](int wall, int v) {
      doc.commit_field(ObjectType::wall, wall, fields, 7, v);
      doc.sync_journal();
    });
    if (!doc.copy_usable() || doc.history().step_count() != 2 * k_edits) {
      state.SkipWithError("the edits did not all go in");
      break;
    }
  }
  const double n = static_cast<double>(state.iterations()) * k_edits;
  state.counters["without_journal_us"] = without_s / n * 1e6;
  state.counters["with_journal_us"] = with_s / n * 1e6;
  state.counters["journal_added_us"] = (with_s - without_s) / n * 1e6;
  state.counters["with_disk_sync_us"] = synced_s / n * 1e6;
}
BENCHMARK(one_edit)->Unit(benchmark::kMillisecond)->Iterations(3);

// The program's own peak memory (VmHWM at its exit) browsing the largest map, and after
// the run over every field, its undo and its redo.
void memory_with_history(benchmark::State& state) {
  using namespace std::chrono_literals;
  const LargestMap largest;
  if (!largest.made ||
      !write_file(largest.dir.path() / "RUN.KEYS",
                  std::string("F5 ") + k_replace_everything_keys + " \"u\" Ctrl+R") ||
      !write_file(largest.dir.path() / "BROWSE.KEYS", "Alt+2 \"++++\" Alt+3")) {
    state.SkipWithError("the map maker failed");
    return;
  }
  for (auto _ : state) {
    double peak_mb[2] = {0, 0};
    int i = 0;
    for (const char* keys : {"BROWSE.KEYS", "RUN.KEYS"}) {
      quarrix::bench::Child child({QUARRIX_PROGRAM, "--headless", "--keys", keys, "LARGEST.MAP"},
                                  {.dir = largest.dir.path(), .traced = true});
      const auto end = child.wait_end(120s);
      if (!end || end->status != 3 || end->peak_kb <= 0) {
        state.SkipWithError("the program did not end as scripted");
        return;
      }
      peak_mb[i++] = static_cast<double>(end->peak_kb) / 1024;
    }
    state.counters["browsing_MB"] = peak_mb[0];
    state.counters["run_undo_redo_MB"] = peak_mb[1];
    state.counters["history_and_run_MB"] = peak_mb[1] - peak_mb[0];
  }
}
BENCHMARK(memory_with_history)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
