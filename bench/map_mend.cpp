// Mending: the largest map of version 7 and the map at the limits of version 8, each with a
// thousand damaged links and a hundred sprites filed under no sector:
// - `quarrix --repair MAP OUT` (which brings OUT to the disk) and `quarrix --repair MAP`
//   against `quarrix --check MAP` of the same map, in turn in the same run (medians, and
//   their ratios);
// - the plan in this process per wall and sprite, so that its cost can be seen to grow
//   with the map and no faster;
// - the program's peak memory while it repairs;
// - mend-all in the browser (F4, A, Y), the check list checked and drawn again included,
//   against F4 and Esc alone in the same run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "document/map_document.h"
#include "document/map_mend.h"
#include "shell/run_program.h"
#include "shell/shell_screens.h"
#include "state/program_state.h"

#include "program_child.h"

namespace {

namespace fs = std::filesystem;
using quarrix::bench::Child;
using quarrix::bench::TempDir;
using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

const std::string k_program = QUARRIX_PROGRAM;

struct Damaged {
  TempDir dir;
  bool made;
  explicit Damaged(const std::string& kind)
      : made(dir.made() && quarrix::bench::make_map(kind, map())) {}
  fs::path map() const { return dir.path() / "DAMAGED.MAP"; }
  fs::path out() const { return dir.path() / "OUT.MAP"; }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// User and system time: on a loaded machine the waits of others do not count.
double cpu_seconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double own_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return cpu_seconds(u);
}

// --repair with OUT and --check, in turn; the program's peak memory while it repairs.
void repair_against_check(benchmark::State& state, const std::string& kind) {
  const Damaged d(kind);
  if (!d.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  std::vector<double> repair, dry_run, check, repair_cpu, dry_run_cpu, check_cpu;
  long peak_kb = 0;
  for (auto _ : state) {
    for (int i = 0; i < 15; ++i) {
      std::error_code ec;
      fs::remove(d.out(), ec);
      Child r({k_program, "--repair", d.map().string(), d.out().string()},
              {.dir = d.dir.path(), .traced = true});
      const auto r_end = r.wait_end(60s);
      Child dry({k_program, "--repair", d.map().string()}, {.dir = d.dir.path()});
      const auto dry_end = dry.wait_end(60s);
      Child c({k_program, "--check", d.map().string()}, {.dir = d.dir.path()});
      const auto c_end = c.wait_end(60s);
      // No errors left: status 0; the damaged map has errors: status 1.
      if (!r_end || r_end->status != 0 || !dry_end || dry_end->status != 0 || !c_end ||
          c_end->status != 1) {
        state.SkipWithError("--repair or --check did not end as expected");
        return;
      }
      repair.push_back(r_end->seconds);
      dry_run.push_back(dry_end->seconds);
      repair_cpu.push_back(cpu_seconds(r_end->usage));
      dry_run_cpu.push_back(cpu_seconds(dry_end->usage));
      check_cpu.push_back(cpu_seconds(c_end->usage));
      check.push_back(c_end->seconds);
      peak_kb = std::max(peak_kb, r_end->peak_kb);
    }
  }
  state.counters["repair_ms"] = median(repair) * 1e3;
  state.counters["check_ms"] = median(check) * 1e3;
  state.counters["repair_over_check"] = median(repair) / median(check);
  state.counters["dry_run_over_check"] = median(dry_run) / median(check);
  state.counters["cpu_repair_over_check"] = median(repair_cpu) / median(check_cpu);
  state.counters["cpu_dry_run_over_check"] = median(dry_run_cpu) / median(check_cpu);
  state.counters["repair_peak_MB"] = static_cast<double>(peak_kb) / 1024;
}

void repair_largest_v7(benchmark::State& state) {
  repair_against_check(state, "damaged-largest");
}
BENCHMARK(repair_largest_v7)->Unit(benchmark::kMillisecond)->Iterations(1);

void repair_limits_v8(benchmark::State& state) {
  repair_against_check(state, "damaged-v8limits");
}
BENCHMARK(repair_limits_v8)->Unit(benchmark::kMillisecond)->Iterations(1);

// The plan alone, in this process, per wall and sprite.
void plan(benchmark::State& state, const std::string& kind, int walls, int sprites) {
  const Damaged d(kind);
  if (!d.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  const std::string bytes = quarrix::bench::file_bytes(d.map());
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const quarrix::MapMends mends = quarrix::plan_mends_bytes(bytes);
    seconds.push_back(Seconds(std::chrono::steady_clock::now() - start).count());
    if (mends.mendable() != 1100 || mends.after.errors + mends.after.warnings != 0) {
      state.SkipWithError("not every damaged link and sprite was mended");
      return;
    }
    benchmark::DoNotOptimize(mends);
  }
  state.counters["median_ms"] = median(seconds) * 1e3;
  state.counters["ns_per_wall_and_sprite"] = median(seconds) * 1e9 / (walls + sprites);
}

void plan_largest_v7(benchmark::State& state) {
  plan(state, "damaged-largest", 8192, 4096);
}
BENCHMARK(plan_largest_v7)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void plan_limits_v8(benchmark::State& state) {
  plan(state, "damaged-v8limits", 16384, 16384);
}
BENCHMARK(plan_limits_v8)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Seconds of processor time (user and system) of the whole program playing `keys`
// headless; false in `ok` unless it quit with every key taken.
double play(const fs::path& map, const std::string& keys, bool& ok) {
  quarrix::MemoryBackend backend;
  quarrix::TextConsole console(backend, true);
  console.queue_script(quarrix::parse_key_script(keys));
  quarrix::ProgramState ps(console, quarrix::shell_screens());
  const double start = own_cpu_seconds();
  const quarrix::ProgramEnd end = quarrix::run_program(ps, map.string());
  const double took = own_cpu_seconds() - start;
  ok = ok && end == quarrix::ProgramEnd::quit && console.script_empty();
  return took;
}

// F4 A Y (the mend, the check and the list again) against F4 Esc; both quit without
// saving, so every run starts from the damaged map. A map of version 8 is opened with
// Alt+O at the version message.
void mend_all_in_browser(benchmark::State& state,
                         const std::string& kind,
                         const std::string& open) {
  const Damaged d(kind);
  if (!d.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  const fs::path home = fs::current_path();
  fs::current_path(d.dir.path());
  std::vector<double> mend, look;
  bool ok = true;
  for (auto _ : state) {
    for (int i = 0; i < 25 && ok; ++i) {
      mend.push_back(play(d.map(), open + "F4 \"a\" \"y\" Esc \"q\" \"n\"", ok));
      look.push_back(play(d.map(), open + "F4 Esc \"q\"", ok));
    }
  }
  fs::current_path(home);
  if (!ok) {
    state.SkipWithError("the keys did not end as expected");
    return;
  }
  state.counters["mend_all_ms"] = (median(mend) - median(look)) * 1e3;
  state.counters["with_f4_and_opening_ms"] = median(mend) * 1e3;
}

void mend_all_largest_v7(benchmark::State& state) {
  mend_all_in_browser(state, "damaged-largest", "");
}
BENCHMARK(mend_all_largest_v7)->Unit(benchmark::kMillisecond)->Iterations(1);

void mend_all_limits_v8(benchmark::State& state) {
  mend_all_in_browser(state, "damaged-v8limits", "Alt+O ");
}
BENCHMARK(mend_all_limits_v8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
