// Maps as text, timed against `cat` of the same text: --dump of the largest map and of
// one at the version-8 limits, --undump of their texts, and --diff of such a map and a
// copy with one field changed against one --dump. Each is a spawned program, timed
// from its start to its end, interleaved with the others; medians. Also the peak memory
// of --undump, on a real text and on one claiming a thousand million sprites. Times are
// wall-clock; the *_cpu_* ratios are of user and system time, and undump_tmpfs_over_cat
// has --undump write its map to /dev/shm, where flushing it to disk costs nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "program_child.h"

namespace {

using namespace quarrix::bench;
using namespace std::chrono_literals;

// QUARRIX_BENCH_PROGRAM times another build of the program, for figures before a change.
const std::string k_program = [] {
  const char* other = std::getenv("QUARRIX_BENCH_PROGRAM");
  return std::string(other != nullptr && *other != '\0' ? other : QUARRIX_PROGRAM);
}();

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// MAP.MAP of the map maker's `kind`, its text MAP.TXT and COPY.MAP, the map with one
// field changed (sector[0].ceilingz).
struct TextFiles {
  TempDir dir;
  bool made = false;
  std::size_t text_bytes = 0;

  explicit TextFiles(const std::string& kind) {
    if (!dir.made() || !make_map(kind, dir.path() / "MAP.MAP"))
      return;
    const std::string dump = k_program + " --dump '" + (dir.path() / "MAP.MAP").string() + "' > '" +
                             (dir.path() / "MAP.TXT").string() + "'";
    if (std::system(dump.c_str()) != 0)
      return;
    std::string copy = file_bytes(dir.path() / "MAP.MAP");
    if (copy.size() < 30)
      return;
    copy[22 + 4] = static_cast<char>(copy[22 + 4] ^ 1);
    text_bytes = file_bytes(dir.path() / "MAP.TXT").size();
    made = write_file(dir.path() / "COPY.MAP", copy);
  }
};

std::optional<ChildEnd> run(const std::vector<std::string>& argv, const fs::path& dir) {
  Child child(argv, {.dir = dir});
  return child.wait_end(60s);
}

// User and system time of a child that has ended.
double cpu_seconds(const ChildEnd& end) {
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(end.usage.ru_utime) + seconds(end.usage.ru_stime);
}

// A directory in memory (tmpfs), where flushing a file to disk costs nothing; none made
// where the machine has no /dev/shm. Removed with what it holds.
struct MemoryDir {
  fs::path path;
  MemoryDir() {
    std::string pattern = "/dev/shm/quarrix-bench-XXXXXX";
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::mkdtemp(pattern.data()) != nullptr)
      path = pattern;
  }
  ~MemoryDir() {
    std::error_code ec;
    if (!path.empty())
      fs::remove_all(path, ec);
  }
  MemoryDir(const MemoryDir&) = delete;
  MemoryDir& operator=(const MemoryDir&) = delete;
};

void text_modes(benchmark::State& state, const std::string& kind) {
  constexpr int k_rounds = 21;
  const TextFiles files(kind);
  if (!files.made) {
    state.SkipWithError("the map maker or --dump failed");
    return;
  }
  const fs::path& dir = files.dir.path();
  const MemoryDir memory_dir;
  const fs::path& memory = memory_dir.path;
  const std::string memory_out = memory.empty() ? "" : (memory / "OUT.MAP").string();
  for (auto _ : state) {
    std::vector<double> cat_s, dump_s, undump_s, diff_s, memory_s, cat_cpu, dump_cpu, undump_cpu;
    for (int i = 0; i < k_rounds; ++i) {
      const auto cat = run({"cat", "MAP.TXT"}, dir);
      const auto dump = run({k_program, "--dump", "MAP.MAP"}, dir);
      const auto undump = run({k_program, "--undump", "--force", "MAP.TXT", "OUT.MAP"}, dir);
      const auto diff = run({k_program, "--diff", "MAP.MAP", "COPY.MAP"}, dir);
      if (!cat || cat->status != 0 || !dump || dump->status != 0 || !undump ||
          undump->status != 0 || !diff || diff->status != 1) {
        state.SkipWithError("a run failed or hung");
        return;
      }
      if (!memory.empty()) {
        const auto in_memory = run({k_program, "--undump", "--force", "MAP.TXT", memory_out}, dir);
        if (!in_memory || in_memory->status != 0) {
          state.SkipWithError("a run failed or hung");
          return;
        }
        memory_s.push_back(in_memory->seconds);
      }
      cat_s.push_back(cat->seconds);
      dump_s.push_back(dump->seconds);
      undump_s.push_back(undump->seconds);
      diff_s.push_back(diff->seconds);
      cat_cpu.push_back(cpu_seconds(*cat));
      dump_cpu.push_back(cpu_seconds(*dump));
      undump_cpu.push_back(cpu_seconds(*undump));
    }
    const bool memory_ok = memory.empty() || file_bytes(memory_out) == file_bytes(dir / "MAP.MAP");
    if (file_bytes(dir / "OUT.MAP") != file_bytes(dir / "MAP.MAP") || !memory_ok) {
      state.SkipWithError("--undump did not give the map back");
      return;
    }
    const double cat = median(cat_s);
    const double dump = median(dump_s);
    state.counters["text_MB"] = static_cast<double>(files.text_bytes) / 1e6;
    state.counters["cat_ms"] = cat * 1e3;
    state.counters["dump_ms"] = dump * 1e3;
    state.counters["undump_ms"] = median(undump_s) * 1e3;
    state.counters["diff_ms"] = median(diff_s) * 1e3;
    state.counters["dump_over_cat"] = dump / cat;
    state.counters["undump_over_cat"] = median(undump_s) / cat;
    state.counters["diff_over_dump"] = median(diff_s) / dump;
    // The same in processor time (user and system), which waits for neither the disk nor
    // other programs, and --undump with its output in memory, where the flush costs
    // nothing.
    state.counters["dump_cpu_over_cat"] = median(dump_cpu) / median(cat_cpu);
    state.counters["undump_cpu_over_cat"] = median(undump_cpu) / median(cat_cpu);
    if (!memory_s.empty())
      state.counters["undump_tmpfs_over_cat"] = median(memory_s) / cat;
  }
}
BENCHMARK_CAPTURE(text_modes, largest, std::string("largest"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(text_modes, v8limits, std::string("v8limits"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The program's own peak resident memory (VmHWM at its exit).
void undump_memory(benchmark::State& state) {
  const TextFiles files("v8limits");
  const fs::path& dir = files.dir.path();
  std::string claim = "# quarrix map text 1\nmapversion = 7\n";
  for (int i = 0; i < 1000; ++i)
    claim += "sprite[" + std::to_string(999999000 + i) + "].x-coord = 0\n";
  if (!files.made || !write_file(dir / "CLAIM.TXT", claim)) {
    state.SkipWithError("the map maker or --dump failed");
    return;
  }
  for (auto _ : state) {
    const auto peak = [&](const std::string& text, int status) {
      std::error_code ec;
      fs::remove(dir / "OUT.MAP", ec);
      Child child({k_program, "--undump", text, "OUT.MAP"}, {.dir = dir, .traced = true});
      const auto end = child.wait_end(60s);
      return end && end->status == status ? static_cast<double>(end->peak_kb) / 1024 : -1.0;
    };
    const double real = peak("MAP.TXT", 0);
    const double claim_mb = peak("CLAIM.TXT", 1);
    if (real <= 0 || claim_mb <= 0) {
      state.SkipWithError("a run failed, hung, or its memory could not be read");
      return;
    }
    state.counters["v8limits_text_MB"] = real;
    state.counters["claim_of_1e9_sprites_MB"] = claim_mb;
  }
}
BENCHMARK(undump_memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
