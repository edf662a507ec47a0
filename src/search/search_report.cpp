#include <algorithm>
#include <cstdint>
#include <string>

#include "console/colours.h"
#include "console/screen_box.h"
#include "console/screen_rows.h"
#include "document/field_catalogue.h"
#include "search/search_run.h"
#include "state/program_state.h"

namespace quarrix {

namespace {

constexpr int k_discarded_keys = 100;

// The columns a count may take: on the left up to the corners of the lines beside it
// (column 38), on the right up to the frame (column 72).
constexpr int k_left_count_width = 8, k_right_count_width = 11;

// A count in number format within `width` columns: the trailing blank goes first, then
// a count too large for its digits is shown in thousands ("k"), millions ("M") and so
// on, rounded down, so that the box keeps its frame and its lines.
std::string count_text(std::int64_t v, int width) {
  const std::string sign = v < 0 ? "-" : " ";
  const std::uint64_t size =
      v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  std::string text = sign + std::to_string(size) + " ";
  if (text.size() <= static_cast<std::size_t>(width))
    return text;
  text.pop_back();
  std::uint64_t shown = size;
  for (const char unit : {'k', 'M', 'G', 'T', 'P', 'E'}) {
    if (text.size() <= static_cast<std::size_t>(width))
      break;
    shown /= 1000;
    text = sign + std::to_string(shown) + unit;
  }
  return text;
}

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
  con.write_at(20, 30, count_text(r.found_count, k_left_count_width));
  con.write_at(21, 30, count_text(r.changed_count, k_left_count_width));
  con.write_at(22, 30, count_text(r.found_count - r.changed_count, k_left_count_width));
  con.write_at(20, 61, count_text(r.skipped_count, k_right_count_width));
  con.write_at(21, 61, count_text(r.out_of_range_count, k_right_count_width));
  con.write_at(22, 61, count_text(r.same_count, k_right_count_width));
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
