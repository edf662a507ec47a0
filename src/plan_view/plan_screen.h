#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/key_table.h"
#include "console/text_console.h"
#include "document/map_document.h"
#include "plan_view/dot_canvas.h"
#include "plan_view/plan_geometry.h"
#include "plan_view/plan_records.h"

namespace quarrix {

// Rows 1 to 23 hold the plan, row 24 the centre, the scale and the object under the
// centre.
constexpr int k_plan_rows = 23;
constexpr int k_plan_status_row = 24;

// The map seen from above: walls as lines, sprites as dots, the start position, the
// current object highlighted and the centre marked. It reads the working copy at every
// draw and keeps nothing of the map but the map's extent once Home has asked for it.
class PlanScreen {
 public:
  PlanScreen(TextConsole& console, MapDocument& doc, ObjectType type, int object);

  void draw();

  void pan(int quarters_x, int quarters_y) { pan_view(view_, quarters_x, quarters_y); }
  void zoom_in() { quarrix::zoom_in(view_); }
  void zoom_out() { quarrix::zoom_out(view_); }
  // The walls and what lies near them; the sprites (and the start) far outside are left
  // out, and the status row names them while the view stays as fitted.
  void fit_map();
  // The next (+1) or previous (-1) object of the type, wrapping; the view follows it at
  // the same scale.
  void step(int direction);

  ObjectType type() const { return type_; }
  int object() const { return object_; }
  // The object of the type under the centre mark at the latest draw (the nearest wall or
  // sprite, the sector holding the centre); -1 when there is none.
  int under_centre() const { return under_centre_; }
  const PlanView& view() const { return view_; }
  // The sprites that Home's view leaves out, by number.
  const std::vector<int>& far_sprites() {
    map_box();
    return far_sprites_;
  }
  const DotCanvas& canvas() const { return canvas_; }

 private:
  struct Focus {
    bool found = false;
    std::int64_t x = 0;
    std::int64_t y = 0;
    MapBox box;  // what should be seen around it
  };
  Focus focus();
  MapBox sector_box(const PlanSector& s);
  MapBox map_box();
  void select_current();
  void draw_walls();
  void draw_sprites();
  void find_sector_under_centre();
  void write_cells();
  void write_status();
  std::string far_note() const;

  TextConsole& con_;
  PlanRecords records_;
  ObjectType type_;
  int object_;
  PlanView view_;
  DotCanvas canvas_;
  // Walls drawn as the current object: one wall, or a sector's.
  std::int64_t selected_first_ = 0;
  std::int64_t selected_end_ = 0;
  int under_centre_ = -1;
  long double under_distance_ = 0;
  std::vector<std::uint64_t> crossings_;  // per wall: its edge crosses the centre's ray
  bool have_map_box_ = false;
  MapBox map_box_;
  std::vector<int> far_sprites_;
  bool start_far_ = false;
  std::optional<PlanView> fitted_;  // the view Home made, while it lasts
  std::vector<Cell> row_cells_;
};

struct PlanViewEnd {
  bool chosen = false;  // Enter: return on `object`
  int object = 0;
};

// The plan view over the whole screen, centred on the object, until Esc, F6 or Enter;
// the screen, the cursor and the colours are put back as they were.
PlanViewEnd run_plan_view(TextConsole& console, MapDocument& doc, ObjectType type, int object);

// The plan view's keys, as its F1 box lists them ("%" stands for the type's name).
std::vector<KeyLine> plan_key_lines();

}  // namespace quarrix
