// The map check: the largest map of version 7 and a map at the limits of version 8 checked
// in this process (time per check and per wall and sprite, so that the cost can be seen to
// grow with the map and no faster), the program's peak memory while it checks the bigger
// one, and `quarrix --check` over a folder of 1,000 maps in one call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/map_check.h"

#include "program_child.h"

namespace {

namespace fs = std::filesystem;
using quarrix::bench::Child;
using quarrix::bench::TempDir;
using namespace std::chrono_literals;

const std::string k_program = QUARRIX_PROGRAM;

struct Made {
  TempDir dir;
  bool made = dir.made();
  explicit Made(const std::vector<std::string>& kinds) {
    for (const std::string& kind : kinds)
      made = made && quarrix::bench::make_map(kind, path(kind));
  }
  fs::path path(const std::string& kind) const { return dir.path() / (kind + ".MAP"); }
};

// Checks the map `kind` (sound: no error, no warning) again and again.
void check_map(benchmark::State& state, const std::string& kind, int walls, int sprites) {
  const Made maps({kind});
  if (!maps.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  const std::string path = maps.path(kind).string();
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const quarrix::MapCheck check = quarrix::check_map_file(path);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (check.read_error != 0 || !check.problems.empty()) {
      state.SkipWithError("the map is not sound, or was not read");
      return;
    }
    benchmark::DoNotOptimize(check);
  }
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[seconds.size() / 2];
  state.counters["median_ms"] = median * 1e3;
  state.counters["ns_per_wall_and_sprite"] = median * 1e9 / (walls + sprites);
  state.counters["walls_and_sprites"] = walls + sprites;
}

void check_largest_v7(benchmark::State& state) {
  check_map(state, "largest", 8192, 4096);
}
BENCHMARK(check_largest_v7)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void check_limits_v8(benchmark::State& state) {
  check_map(state, "v8limits", 16384, 16384);
}
BENCHMARK(check_limits_v8)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The program's own peak resident memory (read as it exits) for `quarrix --check` of the
// map at the version-8 limits, and of the small sample for the part that is no check.
void check_memory(benchmark::State& state) {
  const Made maps({"sample", "v8limits", "largest"});
  if (!maps.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  for (auto _ : state) {
    double peak_mb[3] = {0, 0, 0};
    int i = 0;
    for (const char* kind : {"sample", "largest", "v8limits"}) {
      Child child({k_program, "--check", maps.path(kind).string()},
                  {.dir = maps.dir.path(), .traced = true});
      const auto end = child.wait_end(60s);
      if (!end || end->status != 0 || end->peak_kb <= 0) {
        state.SkipWithError("the check did not end with status 0");
        return;
      }
      peak_mb[i++] = static_cast<double>(end->peak_kb) / 1024;
    }
    state.counters["sample_MB"] = peak_mb[0];
    state.counters["largest_MB"] = peak_mb[1];
    state.counters["v8limits_MB"] = peak_mb[2];
    state.counters["v8limits_over_sample_MB"] = peak_mb[2] - peak_mb[0];
  }
}
BENCHMARK(check_memory)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,000 maps in one folder: 99 each of ten small kinds (sound and damaged), and 10 of the
// largest map; one call checks them all.
// "M<n>.MAP", appended piece by piece: GCC 12 -O3 sees "M" + text as an overlapping copy.
std::string numbered_name(int n) {
  std::string name = "M";
  name += std::to_string(n);
  name += ".MAP";
  return name;
}

void check_folder(benchmark::State& state) {
  const std::vector<std::string> small = {"sample",      "nosprites", "bad-point2", "open-loop",
                                          "one-sided",   "overlap",   "half-link",  "truncated",
                                          "bad-statnum", "walls 200"};
  std::vector<std::string> kinds = small;
  kinds.push_back("largest");
  TempDir source;
  bool made = source.made();
  for (const std::string& kind : kinds)
    made = made && quarrix::bench::make_map(kind, source.path() / (kind + ".MAP"));
  TempDir folder;
  if (!made || !folder.made()) {
    state.SkipWithError("the map maker failed");
    return;
  }
  int n = 0;
  std::error_code ec;
  for (int copy = 0; copy < 99; ++copy)
    for (const std::string& kind : small)
      fs::copy_file(source.path() / (kind + ".MAP"), folder.path() / numbered_name(n++), ec);
  for (int copy = 0; copy < 10; ++copy)
    fs::copy_file(source.path() / "largest.MAP", folder.path() / numbered_name(n++), ec);
  if (ec || n != 1000) {
    state.SkipWithError("the folder could not be filled");
    return;
  }
  const fs::path out = source.path() / "out.txt";
  for (auto _ : state) {
    Child child({"/bin/sh", "-c", "exec '" + k_program + "' --check *.MAP >'" + out.string() + "'"},
                {.dir = folder.path()});
    const auto end = child.wait_end(120s);
    // Damaged maps among them: status 1, and one summary line per map.
    std::istringstream text(quarrix::bench::file_bytes(out));
    const std::regex summary(R"(M[0-9]+\.MAP: [0-9]+ errors?, [0-9]+ warnings?)");
    int summaries = 0;
    for (std::string line; std::getline(text, line);)
      summaries += std::regex_match(line, summary) ? 1 : 0;
    if (!end || end->status != 1 || summaries != 1000) {
      state.SkipWithError("the check of the folder did not end as expected");
      return;
    }
    state.SetIterationTime(end->seconds);
    state.counters["total_ms"] = end->seconds * 1e3;
    state.counters["us_per_map"] = end->seconds * 1e6 / 1000;
  }
}
BENCHMARK(check_folder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
