// The built program as a user meets it: in a pseudo-terminal (bytes sent to the
// terminal per key, CPU while it waits, a long search run against the same run
// headless), and headless (time to the first screen against a plain copy of the map,
// peak memory on the sample and the largest map).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "program_child.h"

namespace {

using namespace quarrix::bench;
using namespace std::chrono_literals;

// What a user would take for "the screen has settled".
constexpr Millis k_quiet = 200ms;
constexpr Millis k_screen_limit = 10s;
constexpr int k_keys_averaged = 10;

const std::string k_program = QUARRIX_PROGRAM;

// A temporary directory holding the maps of `kinds`, named KIND.MAP in capitals.
struct Maps {
  TempDir dir;
  bool made = true;
  explicit Maps(std::initializer_list<const char*> kinds) {
    made = dir.made();
    for (const char* kind : kinds)
      made = made && make_map(kind, map(kind));
  }
  fs::path map(std::string kind) const {
    std::transform(kind.begin(), kind.end(), kind.begin(), ::toupper);
    return dir.path() / (kind + ".MAP");
  }
};

bool write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Ends a program sitting in the browser with "q"; true when it left with status 0.
bool quit_in_browser(Child& child) {
  child.send("q");
  const auto end = child.wait_end(10s);
  return end && end->status == 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Bytes on the terminal for the first screen, for a full repaint of it, for "+" and
// for an arrow key. The repaint is forced by a resize: ten rows more and back to 80 x 25;
// only the way back, a repaint of the same screen at the same size, counts.
void terminal_output(benchmark::State& state) {
  const Maps maps{"largest"};
  if (!maps.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  for (auto _ : state) {
    Child child({k_program, "LARGEST.MAP"}, {.dir = maps.dir.path(), .on_pty = true});
    if (!child.started() || !child.wait_quiet(k_quiet, k_screen_limit)) {
      state.SkipWithError("no first screen");
      return;
    }
    if (child.tail().find("SECTOR") == std::string::npos) {
      state.SkipWithError("the first screen shows no sector");
      return;
    }
    const double first_screen = static_cast<double>(child.take_output());
    // What comes before the first clearing of the screen sets the terminal up.
    const auto clear = child.tail().find("\x1b[H\x1b[2J");
    const double setup = clear == std::string::npos ? 0 : static_cast<double>(clear);
    const auto measure = [&](const auto& act) {
      double bytes = 0;
      for (int i = 0; i < k_keys_averaged; ++i) {
        act(i);
        if (!child.wait_quiet(k_quiet, k_screen_limit))
          return -1.0;
        bytes += static_cast<double>(child.take_output());
      }
      return bytes / k_keys_averaged;
    };
    const double repaint = measure([&](int) {
      child.resize(35, 80);
      child.wait_quiet(k_quiet, k_screen_limit);
      child.take_output();
      child.resize(25, 80);
    });
    const double plus = measure([&](int) { child.send("+"); });
    // Down as the terminal sends it once the program has asked for its keypad keys; the
    // first one only turns the field selection on.
    const std::string down = "\x1bOB";
    child.send(down);
    const bool selected = child.wait_quiet(k_quiet, k_screen_limit);
    child.take_output();
    const double arrow = measure([&](int) { child.send(down); });
    if (repaint <= 0 || plus <= 0 || !selected || arrow <= 0) {
      state.SkipWithError("a key or a resize drew nothing");
      return;
    }
    if (!quit_in_browser(child)) {
      state.SkipWithError("the program did not quit on \"q\"");
      return;
    }
    state.counters["first_screen_bytes"] = first_screen;
    state.counters["setup_bytes"] = setup;
    state.counters["repaint_bytes"] = repaint;
    state.counters["plus_bytes"] = plus;
    state.counters["arrow_bytes"] = arrow;
    state.counters["plus_over_repaint"] = plus / repaint;
    state.counters["arrow_over_repaint"] = arrow / repaint;
  }
}
BENCHMARK(terminal_output)->Unit(benchmark::kMillisecond)->Iterations(1);

// From start to the first screen headless (the run ends at the first key wait), against
// a plain copy of the same map, each spawned the same way, interleaved.
void opening(benchmark::State& state) {
  constexpr int k_rounds = 15;
  const Maps maps{"largest"};
  if (!maps.made || !write_file(maps.dir.path() / "EMPTY.KEYS", "")) {
    state.SkipWithError("the map maker failed");
    return;
  }
  for (auto _ : state) {
    std::vector<double> open_s;
    std::vector<double> copy_s;
    for (int i = 0; i < k_rounds; ++i) {
      Child open({k_program, "--headless", "--keys", "EMPTY.KEYS", "LARGEST.MAP"},
                 {.dir = maps.dir.path()});
      const auto opened = open.wait_end(30s);
      std::error_code ec;
      fs::remove(maps.dir.path() / "COPY.MAP", ec);
      Child copy({"cp", "LARGEST.MAP", "COPY.MAP"}, {.dir = maps.dir.path()});
      const auto copied = copy.wait_end(30s);
      if (!opened || opened->status != 3 || !copied || copied->status != 0) {
        state.SkipWithError("the program or the copy failed or hung");
        return;
      }
      open_s.push_back(opened->seconds);
      copy_s.push_back(copied->seconds);
    }
    state.counters["open_ms"] = median(open_s) * 1e3;
    state.counters["copy_ms"] = median(copy_s) * 1e3;
    state.counters["open_over_copy"] = median(open_s) / median(copy_s);
  }
}
BENCHMARK(opening)->Unit(benchmark::kMillisecond)->Iterations(1);

// A little browsing: every type, a thousand objects each, the field selection moved.
std::string browsing_keys() {
  std::string keys;
  for (const char* type : {"Alt+1", "Alt+2", "Alt+3"}) {
    keys += std::string(type) + " \"";
    keys += std::string(1000, '+') + "\" ";
  }
  return keys + "Alt+1 \"" + std::string(1000, '-') + "\" Down Down Right Right Up Left";
}

// Peak resident memory of the headless program. The peak is read from the program's own
// accounting as it exits: the rusage of a child also counts the spawning process's memory
// copied by the fork, shown here as maxrss_wait4 for comparison.
void memory(benchmark::State& state) {
  const Maps maps{"sample", "largest"};
  if (!maps.made || !write_file(maps.dir.path() / "BROWSE.KEYS", browsing_keys())) {
    state.SkipWithError("the map maker failed");
    return;
  }
  for (auto _ : state) {
    double peak_mb[2] = {0, 0};
    double wait4_mb[2] = {0, 0};
    int i = 0;
    for (const char* map : {"SAMPLE.MAP", "LARGEST.MAP"}) {
      Child child({k_program, "--headless", "--keys", "BROWSE.KEYS", map},
                  {.dir = maps.dir.path(), .traced = true});
      const auto end = child.wait_end(60s);
      if (!end || end->status != 3 || end->peak_kb <= 0) {
        state.SkipWithError("the browsing run did not end as scripted");
        return;
      }
      peak_mb[i] = static_cast<double>(end->peak_kb) / 1024;
      wait4_mb[i] = static_cast<double>(end->usage.ru_maxrss) / 1024;
      ++i;
    }
    state.counters["sample_MB"] = peak_mb[0];
    state.counters["largest_MB"] = peak_mb[1];
    state.counters["largest_over_sample"] = peak_mb[1] / peak_mb[0];
    state.counters["maxrss_wait4_largest_MB"] = wait4_mb[1];
  }
}
BENCHMARK(memory)->Unit(benchmark::kMillisecond)->Iterations(1);

// CPU time of the process so far, in seconds: the scheduler's nanosecond count where
// the kernel keeps one, else user and system clock ticks.
double cpu_seconds(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream sched(proc + "/schedstat");
  long long run_ns = -1;
  if (sched >> run_ns && run_ns >= 0)
    return static_cast<double>(run_ns) * 1e-9;
  std::ifstream stat(proc + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos)
    return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int f = 3; f < 14; ++f)
    fields >> skip;
  long long utime = 0;
  long long stime = 0;
  fields >> utime >> stime;
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long voluntary_switches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
      return std::strtol(line.c_str() + 24, nullptr, 10);
  return -1;
}

// Ten seconds of the browser waiting for a key in a terminal: CPU time, wake-ups and
// bytes sent meanwhile.
void idle(benchmark::State& state) {
  const Maps maps{"largest"};
  if (!maps.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  for (auto _ : state) {
    Child child({k_program, "LARGEST.MAP"}, {.dir = maps.dir.path(), .on_pty = true});
    if (!child.started() || !child.wait_quiet(k_quiet, k_screen_limit)) {
      state.SkipWithError("no first screen");
      return;
    }
    child.take_output();
    const double cpu_before = cpu_seconds(child.pid());
    const long switches_before = voluntary_switches(child.pid());
    child.drain_for(10s);
    const double cpu_after = cpu_seconds(child.pid());
    const long switches_after = voluntary_switches(child.pid());
    const double bytes = static_cast<double>(child.take_output());
    // Starting up took some CPU: a reading of none means the figures cannot be read.
    if (cpu_before <= 0 || cpu_after < cpu_before || !quit_in_browser(child)) {
      state.SkipWithError("the waiting program could not be watched or did not quit");
      return;
    }
    state.counters["idle_cpu_s"] = cpu_after - cpu_before;
    state.counters["idle_wakeups"] = static_cast<double>(switches_after - switches_before);
    state.counters["idle_bytes"] = bytes;
  }
}
BENCHMARK(idle)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole replace run of the search benchmark (Types All, Values All, Elements All,
// Objects All, Auto Replace with use Function "elemx+1"), then quit without saving:
// in a terminal drained as fast as it draws, against headless before and after.
const char* const k_run_keys =
    "F5 Space Up Space \"elemx+1\" Enter Up Up Space Down Down Down "
    "Down Down Down Down Down Down Down Down Down Down Down Space "
    "F5 Space \"q\" \"n\"\n";

void search_run_terminal(benchmark::State& state) {
  const Maps maps{"largest"};
  if (!maps.made || !write_file(maps.dir.path() / "RUN.KEYS", k_run_keys)) {
    state.SkipWithError("the map maker failed");
    return;
  }
  const std::string original = file_bytes(maps.map("largest"));
  // The whole process takes well under a tenth of a second: the runs are interleaved,
  // terminal between two headless, and the medians are compared.
  constexpr int k_rounds = 7;
  for (auto _ : state) {
    std::vector<double> headless, terminal;
    double bytes = 0;
    const auto run = [&](bool on_pty) -> bool {
      std::vector<std::string> argv = {k_program, "--keys", "RUN.KEYS", "LARGEST.MAP"};
      if (!on_pty)
        argv.insert(argv.begin() + 1, "--headless");
      Child child(argv, {.dir = maps.dir.path(), .on_pty = on_pty});
      const auto end = child.wait_end(300s);
      if (!end || end->status != 0)
        return false;
      if (on_pty) {
        bytes += static_cast<double>(child.take_output());
        terminal.push_back(end->seconds);
      } else {
        headless.push_back(end->seconds);
      }
      return true;
    };
    if (!run(false)) {
      state.SkipWithError("a run did not end as scripted");
      return;
    }
    for (int i = 0; i < k_rounds; ++i)
      if (!run(true) || !run(false)) {
        state.SkipWithError("a run did not end as scripted");
        return;
      }
    if (file_bytes(maps.map("largest")) != original) {
      state.SkipWithError("the map changed although nothing was saved");
      return;
    }
    const auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    state.counters["terminal_bytes"] = bytes / k_rounds;
    state.counters["headless_s"] = median(headless);
    state.counters["terminal_s"] = median(terminal);
    state.counters["terminal_over_headless"] = median(terminal) / median(headless);
  }
}
BENCHMARK(search_run_terminal)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
