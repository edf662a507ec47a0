// The run's automatic hit (run_automatic_hit) leaves the colours and cursor of its
// highlight only where what follows reads them; everything else must be what show_hit
// and run_hit_step make of the same hit: the screen, the cursor and colours after each
// hit, what each read of a key and each frame could see, the counters, the keys, the
// mode and the map.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/colours.h"
#include "console/key_script.h"
#include "search/late_hit_view.h"
#include "search/search_run.h"
#include "shell/shell_screens.h"
#include "support/map_builder.h"
#include "support/temp_dir.h"

namespace quarrix {
namespace {

// Sector fields of the catalogue used below.
constexpr int k_ceilingz = 3, k_floorz = 4, k_ceilheinum = 8, k_ceilshade = 9, k_ceilpal = 10,
              k_lotag = 21, k_extra = 23;

// What the console showed when it was read at a moment that could be seen: a frame, or a
// read of the terminal's keys.
struct Seen {
  bool frame;
  ScreenGrid grid;
  int row;
  int col;
  int foreground;
  int background;
  bool operator==(const Seen&) const = default;
};

// Hands out keys typed ahead at the terminal and notes what the console held at each
// frame and each read.
class WatchingBackend : public ConsoleBackend {
 public:
  void present(const ScreenGrid&, int, int) override { note(true); }
  std::optional<Key> read_key(int) override {
    note(false);
    if (typed.empty())
      return std::nullopt;
    const Key k = typed.front();
    typed.pop_front();
    return k;
  }
  void pause_seconds(int) override {}

  const TextConsole* con = nullptr;
  std::deque<Key> typed;
  std::vector<Seen> seen;

 private:
  void note(bool frame) {
    seen.push_back({frame, con->grid(), con->cursor_row(), con->cursor_col(), con->foreground(),
                    con->background()});
  }
};

// One program over its own copy of a one-sector map, with the late view of a run. Its
// screen starts blank: few enough writes that no frame falls due by the clock.
struct Side {
  explicit Side(bool headless) : con(backend, headless) {
    backend.con = &con;
    MapBuilder m(2, 0, 0);
    m.set(ObjectType::sector, 0, k_floorz, 5).set(ObjectType::sector, 0, k_ceilpal, 9);
    m.set(ObjectType::sector, 1, k_floorz, -8).set(ObjectType::sector, 1, k_lotag, 300);
    const std::string path = (dir.path() / "HIT.MAP").string();
    m.write(path);
    ps.doc.open_map(path);
    ps.doc.make_working_copy();
    ps.current_type = ObjectType::sector;
    ps.current_object = 0;
    ps.current_field = 1;
    ps.doc.read_object(ObjectType::sector, 0, ps.object_fields);
    // What the hit before left: colours and a cursor the hit's drawing changes.
    con.set_colours(colour::white, colour::blue);
    con.move(25, 80);
    ps.search.mark(FormItem::and_replace);
    ps.edit_mode = EditMode::automatic;
    view.emplace(ps);
  }
  ~Side() {
    view.reset();
    ps.doc.close_map();
  }

  // The run's next object read as visit reads it.
  void read_object(int n) {
    view->keep_object();
    ps.current_object = n;
    ps.doc.read_whole_object(ObjectType::sector, n, ps.object_fields);
  }

  bool hit(int field, std::int32_t proposed, bool general) {
    // A read that found nothing asks the terminal again only a millisecond later: past
    // that, every read of this hit asks it, on both sides alike.
    if (!con.headless())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ps.current_field = field;
    ps.search.replacement_value = proposed;
    if (!general && ps.edit_mode == EditMode::automatic)
      return run_automatic_hit(ps, *view);
    view->show_hit();
    return run_hit_step(ps);
  }

  ObjectFields stored(int n) {
    ObjectFields f{};
    quarrix::read_object(ps.doc.working_copy(), ps.doc.map_header, ObjectType::sector, n, f);
    return f;
  }

  TempDir dir;
  WatchingBackend backend;
  TextConsole con;
  ProgramState ps{con, shell_screens()};
  std::optional<LateHitView> view;
};

// A hit on a field of the object last read, or a step between hits.
constexpr int k_next_object = 0;  // the other sector read, as the run reads its next object
constexpr int k_frame = -1;       // the screen shown

struct Hit {
  int field;
  std::int32_t proposed;
};

struct HitCase {
  const char* what;
  bool headless;
  const char* script;     // the key script, "!" for keys typed ahead
  std::deque<Key> typed;  // keys typed ahead at the terminal (not headless)
  std::vector<Hit> hits;
};

void expect_same_console(const TextConsole& fast, const TextConsole& general) {
  EXPECT_EQ(fast.grid(), general.grid());
  EXPECT_EQ(fast.cursor_row(), general.cursor_row());
  EXPECT_EQ(fast.cursor_col(), general.cursor_col());
  EXPECT_EQ(fast.foreground(), general.foreground());
  EXPECT_EQ(fast.background(), general.background());
}

void expect_same_run(const ProgramState& fast, const ProgramState& general) {
  EXPECT_EQ(fast.run.changed_count, general.run.changed_count);
  EXPECT_EQ(fast.run.same_count, general.run.same_count);
  EXPECT_EQ(fast.run.out_of_range_count, general.run.out_of_range_count);
  EXPECT_EQ(fast.run.skipped_count, general.run.skipped_count);
  EXPECT_EQ(fast.run.proposed_value, general.run.proposed_value);
  EXPECT_EQ(fast.last_key, general.last_key);
  EXPECT_EQ(fast.edit_mode, general.edit_mode);
  EXPECT_EQ(fast.object_fields, general.object_fields);
}

const std::vector<Hit> k_every_outcome = {
    {k_ceilingz, 1000},             // changed
    {k_floorz, 5},                  // unchanged
    {k_ceilshade, 200},             // out of range (one byte, signed)
    {k_ceilpal, 255},               // changed, the top of the range
    {k_ceilpal, 256},               // out of range, one above
    {k_ceilheinum, -32768},         // changed, the bottom of the range
    {k_ceilingz, -2147483647 - 1},  // twelve characters, on into the next name
    {k_lotag, -1},                  // out of range (unsigned)
    {k_extra, 7},                   // changed after an out-of-range hit
    {k_extra, 7},                   // unchanged after a change
    {k_floorz, 6},                  // changed after an unchanged hit
    {k_floorz, -2000000000},        // changed to a value on into the next name
    {k_frame, 0},                   // shown with the value before the hit
    {k_ceilpal, 7},                 // changed
    {k_next_object, 0},             // shown only after the next object is read
    {k_frame, 0},
    {k_lotag, 301},      // changed
    {k_frame, 0},        // shown at once
    {k_floorz, 0},       // changed
    {k_next_object, 0},  // the first sector again, its hits not yet shown
    {k_lotag, 0},        // unchanged
    {k_next_object, 0},
};

TEST(AutomaticHit, IsWhatShowHitAndTheHitStepMake) {
  const HitCase cases[] = {
      {"headless, nothing typed ahead", true, "", {}, k_every_outcome},
      {"a key typed ahead in the script", true, "!x", {}, k_every_outcome},
      {"Esc typed ahead cancels", true, "!Esc", {}, {{k_ceilingz, 1000}, {k_floorz, 6}}},
      {"P typed ahead prompts for its hit",
       true,
       "!p Enter Enter",
       {},
       {{k_ceilingz, 1000}, {k_ceilpal, 12}}},
      {"at a terminal, nothing typed", false, "", {}, k_every_outcome},
      {"at a terminal, keys typed",
       false,
       "",
       {ordinary_key('x'), ordinary_key(27)},
       k_every_outcome},
      {"at a terminal, P typed",
       false,
       "Enter Enter",
       {ordinary_key('P')},
       {{k_floorz, 9}, {k_ceilpal, 12}}},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.what);
    Side fast(c.headless);
    Side general(c.headless);
    for (Side* side : {&fast, &general}) {
      side->con.queue_script(parse_key_script(c.script));
      side->backend.typed = c.typed;
    }
    for (std::size_t i = 0; i < c.hits.size(); ++i) {
      const Hit& h = c.hits[i];
      SCOPED_TRACE(::testing::Message()
                   << "hit " << i << ": field " << h.field << " proposed " << h.proposed);
      if (h.field == k_next_object || h.field == k_frame) {
        for (Side* side : {&fast, &general})
          if (h.field == k_frame)
            side->con.flush();
          else
            side->read_object(1 - side->ps.current_object);
        expect_same_console(fast.con, general.con);
        continue;
      }
      const bool fast_cancels = fast.hit(h.field, h.proposed, false);
      const bool general_cancels = general.hit(h.field, h.proposed, true);
      EXPECT_EQ(fast_cancels, general_cancels);
      expect_same_console(fast.con, general.con);
      expect_same_run(fast.ps, general.ps);
      if (fast_cancels)
        break;
    }
    EXPECT_EQ(fast.con.script_empty(), general.con.script_empty());
    // The view's end draws what is due, as the run's end does.
    fast.view.reset();
    general.view.reset();
    fast.con.flush();
    general.con.flush();
    expect_same_console(fast.con, general.con);
    EXPECT_EQ(fast.backend.seen, general.backend.seen);
    EXPECT_EQ(fast.stored(0), general.stored(0));
    EXPECT_EQ(fast.stored(1), general.stored(1));
  }
}

}  // namespace
}  // namespace quarrix
