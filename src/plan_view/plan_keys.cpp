#include <array>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "document/field_catalogue.h"
#include "plan_view/plan_screen.h"

namespace quarrix {

namespace {

enum class PlanNext { stay, choose, leave };

// One row of the plan view's keys: what F1 lists and what the key does.
struct PlanKey {
  std::array<Key, 4> keys;
  std::string_view names;   // as F1 lists them
  std::string_view action;  // ditto; "%" stands for the current type's name
  PlanNext (*act)(PlanScreen&, Key);
};

constexpr Key k_none{-1, true};

PlanNext pan(PlanScreen& s, Key k) {
  s.pan(k.is_ext(scan::right)  ? 1
        : k.is_ext(scan::left) ? -1
                               : 0,
        k.is_ext(scan::down) ? 1
        : k.is_ext(scan::up) ? -1
                             : 0);
  return PlanNext::stay;
}

const std::array<PlanKey, 8> k_plan_keys = {{
    {{extended_key(scan::up), extended_key(scan::down), extended_key(scan::left),
      extended_key(scan::right)},
     "\x18 \x19 \x1B \x1A",
     "move a quarter screen",
     pan},
    {{ordinary_key('+'), k_none, k_none, k_none},
     "+",
     "zoom in",
     [](PlanScreen& s, Key) {
       s.zoom_in();
       return PlanNext::stay;
     }},
    {{ordinary_key('-'), k_none, k_none, k_none},
     "-",
     "zoom out",
     [](PlanScreen& s, Key) {
       s.zoom_out();
       return PlanNext::stay;
     }},
    {{extended_key(scan::home), k_none, k_none, k_none},
     "Home",
     "the walls and what lies near them",
     [](PlanScreen& s, Key) {
       s.fit_map();
       return PlanNext::stay;
     }},
    {{ordinary_key(key::tab), extended_key(scan::pgdn), k_none, k_none},
     "Tab  PgDn",
     "next %",
     [](PlanScreen& s, Key) {
       s.step(1);
       return PlanNext::stay;
     }},
    {{extended_key(scan::shift_tab), extended_key(scan::pgup), k_none, k_none},
     "Shift+Tab  PgUp",
     "previous %",
     [](PlanScreen& s, Key) {
       s.step(-1);
       return PlanNext::stay;
     }},
    {{ordinary_key(key::enter), k_none, k_none, k_none},
     "Enter",
     "to the browser, on the % under the centre",
     [](PlanScreen&, Key) { return PlanNext::choose; }},
    {{ordinary_key(key::esc), extended_key(scan::f6), k_none, k_none},
     "Esc  F6",
     "to the browser as it was",
     [](PlanScreen&, Key) { return PlanNext::leave; }},
}};

// The box of the plan view's keys and colours, over the plan until a key is pressed.
constexpr int k_box_top = 4, k_box_left = 6, k_box_width = 70;

std::string with_type(std::string_view text, ObjectType type) {
  std::string out(text);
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
  const int height = 2 + 1 + static_cast<int>(k_plan_keys.size()) + 1 + 2 + 1 + 1;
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
  for (const PlanKey& k : k_plan_keys) {
    con.write_at(row, k_box_left + 3, k.names, colour::light_green, colour::black);
    con.write_at(row, k_box_left + 21, with_type(k.action, type), colour::white, colour::black);
    ++row;
  }
  ++row;
  con.write_at(row, k_box_left + 2, "Colours:", colour::light_cyan, colour::black);
  row += 1;
  int col = k_box_left + 3;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    if (i == 3) {
      ++row;
      col = k_box_left + 3;
    }
    con.write_at(row, col, colours[i].text, colours[i].fg, colours[i].bg);
    col += static_cast<int>(colours[i].text.size()) + 3;
  }
  con.set_colours(colour::light_grey, colour::black);
  con.wait_key();
}

const PlanKey* find_key(Key k) {
  for (const PlanKey& row : k_plan_keys)
    for (const Key& listed : row.keys)
      if (listed == k)
        return &row;
  return nullptr;
}

}  // namespace

PlanViewEnd run_plan_view(TextConsole& console, MapDocument& doc, ObjectType type, int object) {
  const auto& grid = console.grid().cells;
  const std::vector<Cell> under(grid.begin(), grid.end());
  const int row = console.cursor_row();
  const int col = console.cursor_col();
  const int fg = console.foreground();
  const int bg = console.background();

  PlanScreen screen(console, doc, type, object);
  PlanViewEnd end;
  bool redraw = true;
  // Whenever the picture moves as one, clearing the terminal and drawing it whole costs
  // less than changing it cell by cell.
  console.repaint_whole();
  for (;;) {
    if (redraw)
      screen.draw();
    const Key k = console.wait_key();
    redraw = true;
    if (k.is_ext(scan::f1)) {
      show_plan_keys(console, type);
      continue;
    }
    const PlanKey* listed = find_key(k);
    if (listed == nullptr) {
      redraw = false;
      continue;
    }
    const PlanView seen = screen.view();
    const PlanNext next = listed->act(screen, k);
    if (screen.view() != seen)
      console.repaint_whole();
    if (next == PlanNext::choose) {
      end.chosen = true;
      end.object = screen.under_centre() >= 0 ? screen.under_centre() : screen.object();
      break;
    }
    if (next == PlanNext::leave)
      break;
  }
  console.repaint_whole();
  console.write_cells(1, 1, under);
  console.move(row, col);
  console.set_colours(fg, bg);
  return end;
}

}  // namespace quarrix
