// The tags of the largest map with every sprite and sector tagged: opening the list of a
// tag's partners from cold (the map's tags read from the working copy, the partners of
// the busiest value found and their lines written), and `quarrix --tags` of the map as a
// whole program with its peak memory, beside the same for the small sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "document/map_document.h"
#include "document/tag_index.h"

#include "program_child.h"

namespace {

namespace fs = std::filesystem;
using quarrix::bench::Child;
using quarrix::bench::TempDir;
using namespace std::chrono_literals;

struct TaggedMaps {
  TempDir dir;
  bool made = dir.made() && quarrix::bench::make_map("largest-tags", path("largest-tags")) &&
              quarrix::bench::make_map("sample", path("sample"));
  fs::path path(const std::string& kind) const { return dir.path() / (kind + ".MAP"); }
};

double median_ms(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2] * 1e3;
}

// What G on a tag does before the box is drawn, each time from a tag index not yet read
// (reaching the working copy directly drops it, as an edit does).
void tag_list_open(benchmark::State& state) {
  const fs::path home = fs::current_path();
  const TaggedMaps maps;
  if (!maps.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  quarrix::MapDocument doc;
  doc.open_map(maps.path("largest-tags").string());
  doc.make_working_copy();
  std::vector<double> seconds;
  std::size_t listed = 0;
  for (auto _ : state) {
    doc.working_copy();
    const auto start = std::chrono::steady_clock::now();
    const quarrix::TagIndex& index = doc.tag_index();
    // Sprite 0's hitag, 1: held by the most objects of any value of this map.
    const std::vector<quarrix::TagPartner> partners =
        index.partners(1, quarrix::ObjectType::sprite, 0);
    std::string lines;
    for (const quarrix::TagPartner& p : partners)
      lines += quarrix::partner_text(p);
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(index.lowest_free_channel());
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    listed = partners.size();
  }
  doc.close_map();
  fs::current_path(home);
  if (listed == 0) {
    state.SkipWithError("no partners were listed");
    return;
  }
  state.counters["median_ms"] = median_ms(seconds);
  state.counters["partners"] = static_cast<double>(listed);
}
BENCHMARK(tag_list_open)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// `quarrix --tags` of the largest tagged map (its output thrown away): the time from start
// to end and the program's own peak resident memory; the sample's for comparison.
void tags_command(benchmark::State& state) {
  const TaggedMaps maps;
  if (!maps.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  std::vector<double> largest_seconds, sample_seconds;
  double largest_mb = 0, sample_mb = 0;
  for (auto _ : state) {
    for (const char* kind : {"sample", "largest-tags"}) {
      Child child({QUARRIX_PROGRAM, "--tags", maps.path(kind).string()},
                  {.dir = maps.dir.path(), .traced = true});
      const auto end = child.wait_end(60s);
      if (!end || end->status != 0 || end->peak_kb <= 0) {
        state.SkipWithError("--tags did not end with status 0");
        return;
      }
      const bool largest = std::string(kind) == "largest-tags";
      (largest ? largest_seconds : sample_seconds).push_back(end->seconds);
      (largest ? largest_mb : sample_mb) = static_cast<double>(end->peak_kb) / 1024;
    }
  }
  state.counters["largest_ms"] = median_ms(largest_seconds);
  state.counters["sample_ms"] = median_ms(sample_seconds);
  state.counters["largest_MB"] = largest_mb;
  state.counters["sample_MB"] = sample_mb;
}
BENCHMARK(tags_command)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace

BENCHMARK_MAIN();
