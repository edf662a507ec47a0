// The plan view of the largest map (1024 sectors, 8192 walls, 4096 sprites): one redraw
// fitted to the whole map and one zoomed in on a room, in the program's own screen code
// on a memory console; through the built program, the bytes sent to the terminal for one
// step of panning against a full repaint, and the peak memory with the plan view opened
// and moved about against the same browsing without it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "console/memory_backend.h"
#include "console/text_console.h"
#include "document/map_document.h"
#include "plan_view/plan_screen.h"

#include "program_child.h"

namespace {

using namespace quarrix::bench;
using namespace std::chrono_literals;

constexpr Millis k_quiet = 200ms;
constexpr Millis k_screen_limit = 10s;
constexpr int k_keys_averaged = 10;

const std::string k_program = QUARRIX_PROGRAM;

struct LargestMap {
  TempDir dir;
  bool made = dir.made() && make_map("largest", map());
  fs::path map() const { return dir.path() / "LARGEST.MAP"; }
};

// Redraws of one view; `zoomed`: opened on room 528 (in the middle), else Home.
void redraw(benchmark::State& state, bool zoomed) {
  const LargestMap largest;
  if (!largest.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  quarrix::MapDocument doc;
  doc.open_map(largest.map().string());
  doc.make_working_copy();
  quarrix::MemoryBackend backend;
  quarrix::TextConsole console(backend, true);
  quarrix::PlanScreen screen(console, doc, quarrix::ObjectType::sector, 528);
  if (!zoomed)
    screen.fit_map();
  std::int64_t redraws = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    screen.draw();
    ++redraws;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A view that drew nothing, or not the current room, is no figure.
  int braille_cells = 0;
  bool room_drawn = false;
  for (int r = 1; r <= quarrix::k_plan_rows; ++r)
    for (int c = 1; c <= quarrix::k_screen_cols; ++c) {
      braille_cells += console.grid().at(r, c).braille ? 1 : 0;
      room_drawn = room_drawn || console.cell_attr(r, c) == 10 + 16 * 4;
    }
  if (!room_drawn || braille_cells < (zoomed ? 40 : 400)) {
    state.SkipWithError("the plan did not show the map and room 528 in it");
    return;
  }
  state.counters["redraw_us"] = seconds / static_cast<double>(redraws) * 1e6;
  state.counters["units_per_dot"] = static_cast<double>(screen.view().scale());
}

void redraw_fitted(benchmark::State& state) {
  redraw(state, false);
}
BENCHMARK(redraw_fitted)->Unit(benchmark::kMicrosecond);

void redraw_room(benchmark::State& state) {
  redraw(state, true);
}
BENCHMARK(redraw_room)->Unit(benchmark::kMicrosecond);

// The program in a pseudo-terminal (xterm-256color, 80 x 25): F6 on sector 528, then the
// bytes of a full repaint (a resize to 35 rows and back; the way back counts) against
// those of one step right, in the room's view and in the whole map's.
void terminal_pan(benchmark::State& state) {
  const LargestMap largest;
  if (!largest.made) {
    state.SkipWithError("the map maker failed");
    return;
  }
  for (auto _ : state) {
    Child child({k_program, "LARGEST.MAP"}, {.dir = largest.dir.path(), .on_pty = true});
    if (!child.started() || !child.wait_quiet(k_quiet, k_screen_limit)) {
      state.SkipWithError("no first screen");
      return;
    }
    // J 528 Enter, then F6 as xterm sends it.
    child.send("j528\r");
    child.wait_quiet(k_quiet, k_screen_limit);
    child.take_output();
    child.send("\x1b[17~");
    if (!child.wait_quiet(k_quiet, k_screen_limit) ||
        child.tail().find("16 units/dot") == std::string::npos) {
      state.SkipWithError("F6 did not open the plan fitted to room 528");
      return;
    }
    const double opening = static_cast<double>(child.take_output());
    // Each step right or left (in turn, as the terminal sends them in keypad mode), then
    // a repaint of the screen it led to: a resize to 35 rows and back, the way back
    // counted.
    const auto pan_and_repaint = [&](double& pan, double& repaint) {
      pan = repaint = 0;
      for (int i = 0; i < k_keys_averaged; ++i) {
        child.send(i % 2 == 0 ? "\x1bOC" : "\x1bOD");
        if (!child.wait_quiet(k_quiet, k_screen_limit))
          return false;
        pan += static_cast<double>(child.take_output());
        child.resize(35, 80);
        child.wait_quiet(k_quiet, k_screen_limit);
        child.take_output();
        child.resize(25, 80);
        if (!child.wait_quiet(k_quiet, k_screen_limit))
          return false;
        repaint += static_cast<double>(child.take_output());
      }
      pan /= k_keys_averaged;
      repaint /= k_keys_averaged;
      return pan > 0 && repaint > 0;
    };
    double room_pan = 0, room_repaint = 0, map_pan = 0, map_repaint = 0;
    const bool room_ok = pan_and_repaint(room_pan, room_repaint);
    child.send("\x1bOH");  // Home
    child.wait_quiet(k_quiet, k_screen_limit);
    child.take_output();
    const bool map_ok = pan_and_repaint(map_pan, map_repaint);
    child.send("\x1b");
    child.wait_quiet(k_quiet, k_screen_limit);
    child.send("q");
    const auto end = child.wait_end(10s);
    if (!room_ok || !map_ok || !end || end->status != 0) {
      state.SkipWithError("a key or a resize drew nothing, or the program did not quit");
      return;
    }
    state.counters["open_bytes"] = opening;
    state.counters["room_repaint_bytes"] = room_repaint;
    state.counters["room_pan_bytes"] = room_pan;
    state.counters["room_pan_over_repaint"] = room_pan / room_repaint;
    state.counters["map_repaint_bytes"] = map_repaint;
    state.counters["map_pan_bytes"] = map_pan;
    state.counters["map_pan_over_repaint"] = map_pan / map_repaint;
  }
}
BENCHMARK(terminal_pan)->Unit(benchmark::kMillisecond)->Iterations(1);

// Peak resident memory of the headless program on the largest map: browsing the three
// types, with and without the plan view opened from each and moved about in.
void memory(benchmark::State& state) {
  const LargestMap largest;
  std::string browse;
  std::string plan;
  for (const char* type : {"Alt+1", "Alt+2", "Alt+3"}) {
    browse += std::string(type) + " \"" + std::string(300, '+') + "\" ";
    plan += std::string(type) + " \"" + std::string(300, '+') + "\" F6 Home \"++++\" " +
            "Right Down Tab Tab Shift+Tab \"++++++\" Left Up F1 Space \"--\" Esc ";
  }
  const bool written = std::ofstream(largest.dir.path() / "BROWSE.KEYS") << browse &&
                       std::ofstream(largest.dir.path() / "PLAN.KEYS") << plan;
  if (!largest.made || !written) {
    state.SkipWithError("the map maker failed");
    return;
  }
  for (auto _ : state) {
    double peak_kb[2] = {0, 0};
    int i = 0;
    for (const char* keys : {"BROWSE.KEYS", "PLAN.KEYS"}) {
      Child child({k_program, "--headless", "--keys", keys, "LARGEST.MAP"},
                  {.dir = largest.dir.path(), .traced = true});
      const auto end = child.wait_end(60s);
      if (!end || end->status != 3 || end->peak_kb <= 0) {
        state.SkipWithError("a run did not end as scripted");
        return;
      }
      peak_kb[i++] = static_cast<double>(end->peak_kb);
    }
    state.counters["browse_kB"] = peak_kb[0];
    state.counters["plan_kB"] = peak_kb[1];
    state.counters["plan_extra_kB"] = peak_kb[1] - peak_kb[0];
  }
}
BENCHMARK(memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
