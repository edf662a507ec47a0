// Browsing the largest map of the map maker headless, through the whole program's own
// loop: 10,000 keys of one kind, then "q". A run of "q" alone is timed in the same
// iteration and taken off, so opening the map and quitting do not count against the keys.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/key_script.h"
#include "console/memory_backend.h"
#include "document/field_catalogue.h"
#include "document/map_document.h"
#include "evaluator/number_text.h"
#include "shell/browser.h"
#include "shell/browser_loop.h"
#include "shell/run_program.h"
#include "state/program_state.h"

#include "program_child.h"
#include "shell/shell_screens.h"

namespace {

namespace fs = std::filesystem;

constexpr int k_keys = 10000;

// The largest map (or another kind of the map maker) in a temporary directory of its own.
struct LargestMap {
  explicit LargestMap(const std::string& kind = "largest")
      : made(dir.made() && quarrix::bench::make_map(kind, map())) {}
  quarrix::bench::TempDir dir;
  bool made;
  fs::path map() const { return dir.path() / "LARGEST.MAP"; }
};

// `prefix` (not counted), then `count` keys taken in turn from `cycle`, then the quit key.
std::deque<quarrix::ScriptKey> browse_script(const std::string& prefix,
                                             const std::vector<std::string>& cycle,
                                             int count) {
  std::string text = prefix + " ";
  for (int i = 0; i < count; ++i)
    text.append(cycle[static_cast<std::size_t>(i) % cycle.size()]).append(" ");
  return quarrix::parse_key_script(text + "\"q\"");
}

struct Played {
  double seconds = 0;
  bool quit_cleanly = false;
  quarrix::ObjectType final_type = quarrix::ObjectType::sector;
  int final_object = 0;
  int final_field = 0;
};

Played play(const fs::path& map, std::deque<quarrix::ScriptKey> script) {
  quarrix::MemoryBackend backend;
  quarrix::TextConsole console(backend, true);
  console.queue_script(script);
  quarrix::ProgramState ps(console, quarrix::shell_screens());
  ps.random.seed(1);
  Played p;
  const auto start = std::chrono::steady_clock::now();
  const quarrix::ProgramEnd end = quarrix::run_program(ps, map.string());
  p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  p.quit_cleanly = end == quarrix::ProgramEnd::quit && console.script_empty();
  p.final_type = ps.current_type;
  p.final_object = ps.current_object;
  p.final_field = ps.current_field;
  return p;
}

// Where the keys must have left the browser, so a run that ignored them does not pass.
using Check = bool (*)(const Played&);

void browse(benchmark::State& state,
            const std::vector<std::string>& cycle,
            Check check,
            const std::string& prefix = "",
            const std::string& kind = "largest") {
  const fs::path home = fs::current_path();
  const LargestMap largest(kind);
  if (!largest.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  double key_seconds = 0;
  double open_seconds = 0;
  for (auto _ : state) {
    const Played empty = play(largest.map(), browse_script(prefix, cycle, 0));
    const Played keys = play(largest.map(), browse_script(prefix, cycle, k_keys));
    if (!empty.quit_cleanly || !keys.quit_cleanly) {
      state.SkipWithError("the browser did not take every key and quit");
      break;
    }
    if (!check(keys)) {
      state.SkipWithError("the keys did not leave the browser where they should");
      break;
    }
    key_seconds += keys.seconds - empty.seconds;
    open_seconds += empty.seconds;
  }
  // The program moves into the map's directory, which goes with the map.
  fs::current_path(home);
  const double runs = static_cast<double>(state.iterations());
  state.counters["us_per_key"] = key_seconds / runs / k_keys * 1e6;
  state.counters["open_and_quit_ms"] = open_seconds / runs * 1e3;
}

// The largest map has 1024 sectors; the field grid of a sector is 3 wide, 23 fields.
void plus_keys(benchmark::State& state) {
  browse(state, {"\"+\""}, [](const Played& p) {
    return p.final_type == quarrix::ObjectType::sector && p.final_object == k_keys % 1024;
  });
}
// "+" with a field selected whose meaning row 23 spells out: a sector's ceilstat (its
// flags), a sector's wallptr and a wall's nextwall (where they lead).
void flag_plus_keys(benchmark::State& state) {
  browse(
      state, {"\"+\""},
      [](const Played& p) {
        return p.final_type == quarrix::ObjectType::sector && p.final_object == k_keys % 1024 &&
               p.final_field == 5;
      },
      "Right Right Right Right Right");
}
void link_plus_keys(benchmark::State& state) {
  browse(
      state, {"\"+\""},
      [](const Played& p) {
        return p.final_type == quarrix::ObjectType::sector && p.final_object == k_keys % 1024 &&
               p.final_field == 1;
      },
      "Right");
}
void nextwall_plus_keys(benchmark::State& state) {
  browse(
      state, {"\"+\""},
      [](const Played& p) {
        return p.final_type == quarrix::ObjectType::wall && p.final_object == k_keys % 8192 &&
               p.final_field == 4;
      },
      "Alt+2 Right Right Right Right");
}
// "+" on the sprites of the largest map with every sprite and sector tagged (each sprite a
// special one), with a field selected: a plain one (x-coord, nothing on row 23), the
// picture (its tile's name) and the hitag (a channel: what else is on it); and a sector's
// lotag (its type). The goal: a tile or tag field at most 1.2 times the plain field.
constexpr int k_sprites = 4096;
template <int Field>
void sprite_plus_keys(benchmark::State& state, const std::string& arrows) {
  browse(
      state, {"\"+\""},
      [](const Played& p) {
        return p.final_type == quarrix::ObjectType::sprite &&
               p.final_object == k_keys % k_sprites && p.final_field == Field;
      },
      "Alt+3 " + arrows, "largest-tags");
}
void plain_sprite_plus_keys(benchmark::State& state) {
  sprite_plus_keys<1>(state, "Right");
}
void picnum_plus_keys(benchmark::State& state) {
  sprite_plus_keys<5>(state, "Right Right Right Right Right");
}
void hitag_plus_keys(benchmark::State& state) {
  sprite_plus_keys<22>(state, "Down Down Down Down Down Down Down Down");
}
void sector_lotag_plus_keys(benchmark::State& state) {
  browse(
      state, {"\"+\""},
      [](const Played& p) {
        return p.final_type == quarrix::ObjectType::sector && p.final_object == k_keys % 1024 &&
               p.final_field == 21;
      },
      "Down Down Down Down Down Down Down Right Right", "largest-tags");
}
void type_keys(benchmark::State& state) {
  browse(state, {"Alt+2", "Alt+3", "Alt+1"},
         [](const Played& p) { return p.final_type == quarrix::ObjectType::wall; });
}
const std::vector<std::string> k_arrows = {"Down",  "Right", "Down", "Left", "Up",
                                           "Right", "Right", "Up",   "Left", "Down"};

// The first arrow only turns the field selection on; each later one moves it.
int field_after_arrows() {
  const int n = quarrix::field_count(quarrix::ObjectType::sector);
  int field = 1;
  for (int i = 1; i < k_keys; ++i) {
    const std::string& a = k_arrows[static_cast<std::size_t>(i) % k_arrows.size()];
    field = a == "Up"     ? quarrix::field_up(field, n)
            : a == "Down" ? quarrix::field_down(field, n)
            : a == "Left" ? quarrix::field_left(field, n)
                          : quarrix::field_right(field, n);
  }
  return field;
}

void arrow_keys(benchmark::State& state) {
  browse(state, k_arrows, [](const Played& p) {
    static const int expected = field_after_arrows();
    return p.final_type == quarrix::ObjectType::sector && p.final_object == 0 &&
           p.final_field == expected;
  });
}
// The floor of a "+": what it cannot do without. The next sector's record read from the
// working copy (one read), decoded, the cells of the values that changed (and of the
// object's number) written into a memory console, and sent as the terminal backend sends
// a frame: a cursor move and the characters for each, in one write to the terminal (here
// /dev/null). Seconds per key.
double plus_floor_seconds(const fs::path& map) {
  quarrix::RecordFile file(::open(map.c_str(), O_RDONLY | O_CLOEXEC));
  const int terminal = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (!file.is_open() || terminal < 0)
    return -1;
  quarrix::MapHeader header{};
  quarrix::read_map_header(file, header);
  const quarrix::ObjectType sector = quarrix::ObjectType::sector;
  const int sectors = quarrix::object_count(header, sector);
  const auto size = static_cast<std::size_t>(quarrix::record_size(sector));
  quarrix::MemoryBackend backend;
  quarrix::TextConsole console(backend, true);
  quarrix::ObjectFields fields{};
  quarrix::ObjectFields shown{};
  std::array<unsigned char, 44> record{};
  std::string bytes;
  bool whole = true;
  const auto add_cells = [&](int row, int col, std::string_view text) {
    console.write_at(row, col, text);
    bytes += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    bytes.append(text);
  };
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= k_keys; ++i) {
    const int n = i % sectors;
    const std::size_t got =
        file.read_at(quarrix::object_position(header, sector, n), record.data(), size);
    whole = quarrix::decode_record(sector, record.data(), got, fields) && whole;
    bytes.clear();
    add_cells(9, 16, std::string_view(quarrix::screen_number_text(n)));
    for (int k = 1; k <= quarrix::field_count(sector); ++k) {
      if (fields[k] == shown[k])
        continue;
      shown[k] = fields[k];
      add_cells(quarrix::field_row(k), quarrix::field_value_column(k),
                std::string_view(quarrix::screen_number_text(fields[k])));
    }
    whole = ::write(terminal, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            whole;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  ::close(terminal);
  return whole ? took.count() / k_keys : -1;
}

// "+" through the whole program against its floor, in the same iteration.
void plus_against_floor(benchmark::State& state) {
  const fs::path home = fs::current_path();
  const LargestMap largest;
  if (!largest.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  double plus = 0;
  double floor = 0;
  for (auto _ : state) {
    const Played empty = play(largest.map(), browse_script("", {"\"+\""}, 0));
    const Played keys = play(largest.map(), browse_script("", {"\"+\""}, k_keys));
    const double f = plus_floor_seconds(largest.map());
    if (!empty.quit_cleanly || !keys.quit_cleanly || keys.final_object != k_keys % 1024 || f < 0) {
      state.SkipWithError("the keys or the floor did not run as they should");
      break;
    }
    plus += (keys.seconds - empty.seconds) / k_keys;
    floor += f;
  }
  fs::current_path(home);
  const double runs = static_cast<double>(state.iterations());
  state.counters["plus_us"] = plus / runs * 1e6;
  state.counters["floor_us"] = floor / runs * 1e6;
  state.counters["plus_over_floor"] = plus / floor;
}

BENCHMARK(plus_keys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(plus_against_floor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(flag_plus_keys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(link_plus_keys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(nextwall_plus_keys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(plain_sprite_plus_keys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(picnum_plus_keys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(hitag_plus_keys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(sector_lotag_plus_keys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(type_keys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(arrow_keys)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
