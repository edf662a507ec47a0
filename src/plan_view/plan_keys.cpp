/*
 * Runs the plan view from entry to exit. It saves the console's cells, cursor and colours, then
 * draws the plan, waits for a key and hands it to the matching row of a key table, until a handler
 * asks to leave. Handlers reach the plan through PlanLoop, whose `chosen` flag tells Enter from
 * the other ways out. The same table supplies the F1 box, so a key's action and its help text
 * share one row. At the end the saved screen is put back.
 */
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/colours.h"
#include "console/key_table.h"
#include "document/field_catalogue.h"
#include "plan_view/plan_screen.h"

namespace quarrix {

namespace {

// The plan and what its loop is to do when a key has left it.
struct PlanLoop {
  // Borrowed from run_plan_view, which declares the screen before this struct so that it outlives
  // it.
  PlanScreen& screen;
  bool chosen = false;  // Enter: back on the object under the centre
};

KeyNext pan(PlanLoop& p, const Key& k) {
  // One handler serves all four arrow rows, so it looks at the key again for the direction: right
  // gives (1, 0), up gives (0, -1).
  p.screen.pan(k.is_ext(scan::right)  ? 1
               : k.is_ext(scan::left) ? -1
                                      : 0,
               k.is_ext(scan::down) ? 1
               : k.is_ext(scan::up) ? -1
                                    : 0);
  return KeyNext::redraw;
}

KeyNext next_object(PlanLoop& p, const Key&) {
  p.screen.step(1);
  return KeyNext::redraw;
}

KeyNext previous_object(PlanLoop& p, const Key&) {
  p.screen.step(-1);
  return KeyNext::redraw;
}

KeyNext back_as_it_was(PlanLoop&, const Key&) {
  // `chosen` stays false, which is how the caller learns that no object was picked.
  return KeyNext::leave;
}

// The plan view has no legend: its F1 box lists these rows, a line for each
// description, "%" standing for the current type's name.
constexpr KeyRow<PlanLoop> k_plan_keys[] = {
    {KeyMatch::extended(scan::up), "", "move a quarter screen", pan, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::down), "", "move a quarter screen", pan, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::left), "", "move a quarter screen", pan, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::right), "", "move a quarter screen", pan, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::ordinary('+'), "", "zoom in",
     [](PlanLoop& p, const Key&) {
       p.screen.zoom_in();
       return KeyNext::redraw;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::ordinary('-'), "", "zoom out",
     [](PlanLoop& p, const Key&) {
       p.screen.zoom_out();
       return KeyNext::redraw;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::extended(scan::home), "", "the walls and what lies near them",
     [](PlanLoop& p, const Key&) {
       p.screen.fit_map();
       return KeyNext::redraw;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::ordinary(key::tab), "", "next %", next_object, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::pgdn), "", "next %", next_object, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::shift_tab), "", "previous %", previous_object, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::extended(scan::pgup), "", "previous %", previous_object, LegendJoin::new_group,
     KeyOrigin::added},
    {KeyMatch::ordinary(key::enter), "", "to the browser, on the % under the centre",
     [](PlanLoop& p, const Key&) {
       p.chosen = true;
       return KeyNext::leave;
     },
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::ordinary(key::esc), "", "to the browser as it was", back_as_it_was,
     LegendJoin::new_group, KeyOrigin::added},
    {KeyMatch::extended(scan::f6), "", "to the browser as it was", back_as_it_was,
     LegendJoin::new_group, KeyOrigin::added},
};

// The box of the plan view's keys and colours, over the plan until a key is pressed.
constexpr int k_box_top = 4, k_box_left = 6, k_box_width = 70;

std::string with_type(std::string_view text, ObjectType type) {
  std::string out(text);
  // Only the first "%" is replaced; a description without one, such as "zoom in", comes back
  // unchanged.
  if (const auto p = out.find('%'); p != std::string::npos)
    out.replace(p, 1, type_name_lower(type));
  return out;
}

void show_plan_keys(TextConsole& con, ObjectType type) {
  struct Sample {
    std::string_view text;
    int fg;
    int bg;
  };
  constexpr std::array<Sample, 6> colours = {{
      {"one-sided wall", colour::white, colour::black},
      {"two-sided wall", colour::red, colour::black},
      {"current object", colour::light_green, colour::red},
      {"sprite", colour::light_cyan, colour::black},
      {"@ start", colour::yellow, colour::black},
      {"centre", colour::light_grey, colour::blue},
  }};
  const std::vector<KeyLine> lines = key_lines<PlanLoop>(k_plan_keys);
  // Two borders, the title, the key lines, the "Colours:" heading, two rows of samples and two
  // blank rows. With 8 key lines that is 16: the title on row 5, keys on 7 to 14, the heading on
  // 16, samples on 17 and 18, the bottom border on 19. A row added below must be added here too.
  const int height = 2 + 1 + static_cast<int>(lines.size()) + 1 + 2 + 1 + 1;
  const std::string rule(k_box_width - 2, '\xC4');
  const std::string inside(k_box_width - 2, ' ');
  con.set_colours(colour::yellow, colour::black);
  con.write_at(k_box_top, k_box_left, "\xDA" + rule + "\xBF");
  for (int r = 1; r < height - 1; ++r)
    con.write_at(k_box_top + r, k_box_left, "\xB3" + inside + "\xB3");
  con.write_at(k_box_top + height - 1, k_box_left, "\xC0" + rule + "\xD9");
  int row = k_box_top + 1;
  con.write_at(row, k_box_left + 2, "Plan view keys:", colour::light_cyan, colour::black);
  row += 2;
  for (const KeyLine& line : lines) {
    con.write_at(row, k_box_left + 3, screen_key_names(line), colour::light_green, colour::black);
    con.write_at(row, k_box_left + 21, with_type(line.description, type), colour::white,
                 colour::black);
    ++row;
  }
  ++row;
  con.write_at(row, k_box_left + 2, "Colours:", colour::light_cyan, colour::black);
  row += 1;
  int col = k_box_left + 3;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Six samples would not fit the box side by side, so the fourth starts a second row.
    if (i == 3) {
      ++row;
      col = k_box_left + 3;
    }
    con.write_at(row, col, colours[i].text, colours[i].fg, colours[i].bg);
    // Three columns separate the samples: the first, 14 characters long, starts at column 9 and
    // the next at 26.
    col += static_cast<int>(colours[i].text.size()) + 3;
  }
  con.set_colours(colour::light_grey, colour::black);
  con.wait_key();
}

}  // namespace

std::vector<KeyLine> plan_key_lines() {
  // F1 has no row in the table, so it is not among these lines.
  return key_lines<PlanLoop>(k_plan_keys);
}

PlanViewEnd run_plan_view(TextConsole& console, MapDocument& doc, ObjectType type, int object) {
  const auto& grid = console.grid().cells;
  // A copy, since the plan is drawn on this same console and the caller's picture must survive it.
  const std::vector<Cell> under(grid.begin(), grid.end());
  const int row = console.cursor_row();
  const int col = console.cursor_col();
  const int fg = console.foreground();
  const int bg = console.background();

  PlanScreen screen(console, doc, type, object);
  PlanLoop loop{screen};
  PlanViewEnd end;
  bool redraw = true;
  // Whenever the picture moves as one, clearing the terminal and drawing it whole costs
  // less than changing it cell by cell.
  console.repaint_whole();
  for (;;) {
    if (redraw)
      screen.draw();
    const Key k = console.wait_key();
    // Set again for each key, so that only an unlisted key skips the drawing. After F1 this is
    // what draws the plan over the help box.
    redraw = true;
    // Handled ahead of the lookup, which would find no row for F1 and ignore it.
    if (k.is_ext(scan::f1)) {
      show_plan_keys(console, type);
      continue;
    }
    const auto* listed = find_key_row<PlanLoop>(k_plan_keys, k);
    if (listed == nullptr) {
      redraw = false;
      continue;
    }
    // Taken by value before the handler runs, so the comparison after it shows whether the centre,
    // scale or size changed. A step that leaves the view alone needs no whole repaint.
    const PlanView seen = screen.view();
    const KeyNext next = listed->handler(loop, k);
    if (screen.view() != seen)
      console.repaint_whole();
    if (next == KeyNext::leave) {
      end.chosen = loop.chosen;
      // Index 0 is a valid object, hence the test against 0; a negative index falls back on the
      // screen's current object. Without Enter, `end.object` keeps its default.
      if (loop.chosen)
        end.object = screen.under_centre() >= 0 ? screen.under_centre() : screen.object();
      break;
    }
  }
  console.repaint_whole();
  console.write_cells(1, 1, under);
  // The cursor and colours go back after the cells, so that writing the cells cannot disturb them.
  console.move(row, col);
  console.set_colours(fg, bg);
  return end;
}

}  // namespace quarrix
