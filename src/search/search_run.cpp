#include "search/search_run.h"

#include <cmath>
#include <cstdlib>

#include "console/colours.h"
#include "console/screen_box.h"
#include "console/screen_layout.h"
#include "document/field_catalogue.h"
#include "editing/value_editor.h"
#include "search/formulas.h"
#include "search/late_hit_view.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

// Counted in fields looked at, not in time: the indicator changes after each 1500 fields.
constexpr int k_indicator_period = 1500;
// Under use Function a walk that has taken this many steps is taken for an endless loop.
constexpr std::int64_t k_function_step_limit = 65536;

// Anything but go_on ends the walk at every level: cancelled comes from the user's Esc, aborted
// from the select function.
enum class Walk { go_on, cancelled, aborted };

void toggle_indicator(ProgramState& ps) {
  SearchRun& r = ps.run;
  TextConsole& con = ps.console;
  r.indicator_shown = !r.indicator_shown;
  con.set_colours(colour::yellow, colour::black);
  con.blank(k_note_row, 23, 40);
  if (r.indicator_shown)
    con.write_at(k_note_row, 23, "*****   S E A R C H I N G   *****");
}

void tick_indicator(ProgramState& ps) {
  if (++ps.run.indicator_counter >= k_indicator_period) {
    ps.run.indicator_counter = 0;
    toggle_indicator(ps);
  }
}

// The first character stands for bit 15 and the last for bit 0. '1' needs the bit set, '0' needs
// it clear, and other characters accept both. Negative values are matched in 16-bit form: -2
// becomes 65534, which has every bit set but the last. Values beyond 65535 in size never match.
// The pattern must hold at least 16 characters.
bool bits_match(const std::string& pattern, std::int32_t v) {
  std::int64_t x = v;
  if (std::llabs(x) > 65535)
    return false;
  if (x < 0)
    x += 65536;
  for (int i = 0; i < 16; ++i) {
    const bool bit = ((x >> (15 - i)) & 1) != 0;
    const char want = pattern[static_cast<std::size_t>(i)];
    if ((want == '1' && !bit) || (want == '0' && bit))
      return false;
  }
  return true;
}

// The value a hit proposes: the field's own, the replacement value, or the replacement
// function's result.
std::int64_t proposed_value(ProgramState& ps) {
  const SearchSettings& s = ps.search;
  if (!s.marked(FormItem::and_replace))
    return ps.object_fields[ps.current_field];
  if (!s.marked(FormItem::use_function))
    return s.replacement_value;
  float result = 0.0f;
  if (evaluate_replacement_function(ps, result))
    return nearest_integer(result);
  return ps.object_fields[ps.current_field];
}

bool take_hit(ProgramState& ps, LateHitView& view, int field) {
  SearchSettings& s = ps.search;
  SearchRun& r = ps.run;
  ps.current_field = field;
  r.last_hit_field = field;
  ++r.found_count;
  if (ps.current_object != r.last_hit_object) {
    if (s.found_list_count < k_found_list_capacity)
      s.found_list[++s.found_list_count] = ps.current_object;
    r.last_hit_object = ps.current_object;
  }
  if (ps.edit_mode == EditMode::automatic)
    return run_automatic_hit(ps, view);
  view.show_hit();
  return run_hit_step(ps);
}

// The run's formulas are prepared for it alone.
class RunFormulas {
 public:
  explicit RunFormulas(ProgramState& ps) : ps_(ps) { prepare_run_formulas(ps_); }
  RunFormulas(const RunFormulas&) = delete;
  RunFormulas& operator=(const RunFormulas&) = delete;
  ~RunFormulas() { release_run_formulas(ps_); }

 private:
  ProgramState& ps_;
};

// Writes held during a run reach the working copy however the run ends; `end` when it
// ends by itself, where a failed write ends the program.
class HeldWrites {
 public:
  explicit HeldWrites(MapDocument& doc) : doc_(doc) { doc_.hold_writes(true); }
  HeldWrites(const HeldWrites&) = delete;
  HeldWrites& operator=(const HeldWrites&) = delete;
  ~HeldWrites() { doc_.hold_writes(false); }
  void end() {
    doc_.flush_writes();
    doc_.hold_writes(false);
  }

 private:
  MapDocument& doc_;
};

// The run's changes are one step of the history, however the run ends; `end` when it
// ends by itself, where a failed write of the journal ends the program.
class RunStep {
 public:
  explicit RunStep(MapDocument& doc) : doc_(doc) { doc_.begin_step(StepKind::search_run); }
  RunStep(const RunStep&) = delete;
  RunStep& operator=(const RunStep&) = delete;
  ~RunStep() {
    if (open_)
      doc_.end_step();
  }
  void end() {
    open_ = false;
    doc_.end_step();
  }

 private:
  MapDocument& doc_;
  bool open_ = true;
};

Walk visit(ProgramState& ps, LateHitView& view, ObjectType type, int n) {
  // An object that the end of the map cuts is passed over: it cannot be changed.
  if (!ps.doc.object_complete(type, n))
    return Walk::go_on;
  const SearchSettings& s = ps.search;
  ps.current_object = n;
  view.keep_object();
  ps.doc.read_whole_object(type, n, ps.object_fields);
  const bool specific = s.marked(FormItem::elements_specific);
  const bool bits = s.marked(FormItem::select_bits) && s.bit_pattern.size() == 16;
  const int fields = field_count(type);
  for (int f = 1; f <= fields; ++f) {
    tick_indicator(ps);
    if (specific && !s.field_selection[f])
      continue;
    const std::int32_t v = ps.object_fields[f];
    if (v < s.value_low || v > s.value_high)
      continue;
    if (bits && !bits_match(s.bit_pattern, v))
      continue;
    if (take_hit(ps, view, f)) {
      ps.doc.object_done();
      return Walk::cancelled;
    }
  }
  // The run's objects are written together: before the screen is next shown, when the
  // held objects reach their bound, and as the run ends.
  ps.doc.object_done();
  return Walk::go_on;
}

Walk endless_loop_stop(ProgramState& ps) {
  TextConsole& con = ps.console;
  con.set_colours(colour::yellow, colour::black);
  con.blank(k_prompt_row, 1, 400);
  con.write_at(k_second_prompt_row, 16, "** Endless loop detected - Search aborted");
  con.write_at(k_message_row, 16, " * Check Object select function (use \"select#\")");
  con.wait_key();
  return Walk::aborted;
}

Walk walk_by_function(ProgramState& ps, LateHitView& view, ObjectType type, int count) {
  const SearchSettings& s = ps.search;
  SearchRun& r = ps.run;
  const bool range = s.marked(FormItem::objects_range);
  const int low = range ? s.object_range_first : 0;
  const int high = range ? s.object_range_last : count - 1;
  const bool counts_steps = contains_no_case(s.select_function, "select#");
  for (;;) {
    if (++r.select_counter >= k_function_step_limit)
      return endless_loop_stop(ps);
    float result = 0.0f;
    if (!evaluate_select_function(ps, result) || !std::isfinite(result))
      return Walk::aborted;
    if (result < static_cast<float>(low)) {
      if (counts_steps)
        continue;
      return endless_loop_stop(ps);
    }
    if (result > static_cast<float>(high))
      return Walk::go_on;
    const long long n = nearest_integer(result);
    if (n < 0 || n >= count)
      continue;
    if (const Walk w = visit(ps, view, type, static_cast<int>(n)); w != Walk::go_on)
      return w;
  }
}

Walk walk_type(ProgramState& ps, LateHitView& view, ObjectType type) {
  const SearchSettings& s = ps.search;
  SearchRun& r = ps.run;
  const int count = ps.object_count(type);
  if (s.marked(FormItem::objects_function))
    return walk_by_function(ps, view, type, count);
  if (s.marked(FormItem::objects_specific)) {
    for (;;) {
      if (++r.select_counter > s.object_list_count)
        return Walk::go_on;
      const int n = s.object_list[r.select_counter];
      if (n < 0 || n >= count)
        continue;  // names no object of this type: passed over, never read
      if (const Walk w = visit(ps, view, type, n); w != Walk::go_on)
        return w;
    }
  }
  const bool range = s.marked(FormItem::objects_range);
  const int first = range ? s.object_range_first : 0;
  const int last = range ? s.object_range_last : count - 1;
  for (int n = first; n <= last; ++n) {
    ++r.select_counter;
    if (n < 0 || n >= count)
      continue;
    if (const Walk w = visit(ps, view, type, n); w != Walk::go_on)
      return w;
  }
  return Walk::go_on;
}

Walk walk_all_types(ProgramState& ps, LateHitView& view) {
  TextConsole& con = ps.console;
  for (const ObjectType type : k_object_types) {
    if (ps.object_count(type) == 0)
      continue;
    // The object stays the last one visited: a select function's object# runs on across
    // the types, and each object visited becomes the current one.
    const int visited = ps.current_object;
    set_current_type(ps, type);
    ps.current_object = visited;
    view.draw_now();
    con.set_colours(colour::light_grey, colour::black);
    con.blank(k_object_row, 1, 800);
    if (const Walk w = walk_type(ps, view, type); w != Walk::go_on)
      return w;
  }
  return Walk::go_on;
}

void start_run(ProgramState& ps) {
  SearchSettings& s = ps.search;
  SearchRun& r = ps.run;
  TextConsole& con = ps.console;
  restore_screen_box(ps.console, ps.box_record);
  con.set_colours(colour::black, colour::black);
  con.blank(k_object_row, 1, 80 * 15);
  clamp_current_object(ps);
  if (ps.object_count(ps.current_type) > 0) {
    ps.screens.show_object(ps);
    ps.screens.highlight_field(ps);
  }
  r.select_counter = 0;
  s.found_list_count = 0;
  r.last_hit_object = -1;
  r.last_hit_field = ps.current_field;
  r.indicator_counter = 0;
  ps.edit_mode = s.auto_replace ? EditMode::automatic : EditMode::prompt;
  r.run_title = s.marked(FormItem::and_replace) ? "Search and Replace" : "Search";
  toggle_indicator(ps);
}

Walk walk_with_view(ProgramState& ps) {
  // The evaluations of the run share one hold of the caller's floating-point state.
  const FloatingPointHold floating_point;
  const RunFormulas formulas(ps);
  LateHitView view(ps);
  return ps.search.marked(FormItem::types_all) ? walk_all_types(ps, view)
                                               : walk_type(ps, view, ps.current_type);
}

}  // namespace

bool run_hit_step(ProgramState& ps) {
  SearchRun& r = ps.run;
  r.proposed_value = proposed_value(ps);
  ps.last_key = Key{};
  edit_field_for_hit(ps, r.proposed_value);
  return ps.last_key.is(key::esc);
}

bool run_automatic_hit(ProgramState& ps, LateHitView& view) {
  view.show_hit_owing_highlight();
  SearchRun& r = ps.run;
  r.proposed_value = proposed_value(ps);
  if (commit_plain_automatic_hit(ps, r.proposed_value)) {
    view.highlight_overwritten();
    return false;
  }
  view.leave_highlight();
  ps.last_key = Key{};
  edit_field_for_hit(ps, r.proposed_value);
  return ps.last_key.is(key::esc);
}

void run_search(ProgramState& ps) {
  start_run(ps);
  Walk w = Walk::go_on;
  {
    HeldWrites held(ps.doc);
    RunStep step(ps.doc);
    w = walk_with_view(ps);
    // The last of the run's writes (journal and working copy) are made as it ends.
    step.end();
    held.end();
  }
  ps.run.run_status = w == Walk::go_on       ? "Finished"
                      : w == Walk::cancelled ? "Cancelled"
                                             : "Aborted";
  show_search_report(ps);
}

}  // namespace quarrix
