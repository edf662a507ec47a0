/*
 * Closes a search run by putting the browser on the latest hit, drawing the counters in a box over
 * its lower rows and waiting for a key. The counters and the title come from ps.run, which the run
 * must have filled before. Edit context and mode go back to plain browsing, so later edits are not
 * handled as search hits.
 */
#include <algorithm>

#include "console/colours.h"
#include "console/screen_box.h"
#include "console/screen_rows.h"
#include "document/field_catalogue.h"
#include "evaluator/number_text.h"
#include "search/search_run.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

constexpr int k_discarded_keys = 100;

void discard_pending_keys(ProgramState& ps) {
  // The bound ends the loop even when a held key keeps supplying new ones.
  for (int i = 0; i < k_discarded_keys && ps.console.poll_key(); ++i) {
  }
}

void back_on_latest_hit(ProgramState& ps) {
  const SearchRun& r = ps.run;
  const int count = ps.object_count(ps.current_type);
  // Without a hit, last_hit_object is still -1, so the position is then left alone apart from the
  // clamp.
  if (r.found_count > 0) {
    ps.current_object = std::min(r.last_hit_object, count - 1);
    ps.current_field = std::min(r.last_hit_field, field_count(ps.current_type));
  }
  clamp_current_object(ps);
  if (count > 0) {
    ps.screens.show_object(ps);
    ps.screens.highlight_field(ps);
  }
  ps.edit_context = EditContext::browser;
  ps.edit_mode = EditMode::prompt;
}

void draw_report(ProgramState& ps) {
  const SearchRun& r = ps.run;
  TextConsole& con = ps.console;
  con.set_colours(colour::red, colour::cyan);
  draw_frame(ps.console, 19, 8, 65, 5);
  const int length = static_cast<int>(r.run_title.size() + r.run_status.size());
  // Centres the title on column 40, counting one more column for the blank between its parts.
  // "Search" and "Finished" have 14 characters, so the text starts at 40 - 7 = 33.
  con.write_at(19, 40 - (length + 1) / 2, r.run_title + " " + r.run_status, colour::yellow,
               colour::cyan);
  con.set_colours(colour::white, colour::cyan);
  con.write_at(20, 12, " RESULTS:   Found:");
  con.write_at(21, 12, "          Changed:");
  con.write_at(22, 12, "        Unchanged:");
  con.write_at(20, 31, "       \xDA\xC4\xC4\xC4\xC4\xC4 Skipped by user:");
  con.write_at(21, 31, "       \xC3\xC4\xC4 Out of Valid Range:");
  con.write_at(22, 31, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4 Same to start with:");
  con.set_colours(colour::light_cyan, colour::cyan);
  auto number = [](std::int64_t v) { return screen_number(static_cast<double>(v), 15); };
  con.write_at(20, 30, number(r.found_count));
  con.write_at(21, 30, number(r.changed_count));
  // Unchanged is worked out and not counted: 12 found and 5 changed show 7.
  con.write_at(22, 30, number(r.found_count - r.changed_count));
  con.write_at(20, 61, number(r.skipped_count));
  con.write_at(21, 61, number(r.out_of_range_count));
  con.write_at(22, 61, number(r.same_count));
}

}  // namespace

void show_search_report(ProgramState& ps) {
  TextConsole& con = ps.console;
  con.set_colours(colour::red, colour::black);
  con.blank(19, 1, 400);
  back_on_latest_hit(ps);
  draw_report(ps);
  // Keys typed ahead during the run are dropped, or one of them would close the report before it
  // is seen.
  discard_pending_keys(ps);
  for (;;) {
    const Key k = con.wait_key();
    con.set_colours(colour::black, colour::black);
    // Clears six rows of 80 columns, 19 to 24, whatever the key. F2 then shows the legend and
    // waits again, Q quits, and another key returns to the browser.
    con.blank(19, 1, 480);
    if (k.is_letter('q'))
      ps.screens.quit(ps);
    if (!k.is_ext(scan::f2))
      break;
    show_legend(ps.console, "SPACE  ESC  Q  F2");
  }
  discard_pending_keys(ps);
}

}  // namespace quarrix
