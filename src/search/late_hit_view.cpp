#include "search/late_hit_view.h"

namespace quarrix {

LateHitView::LateHitView(ProgramState& ps) : ps_(ps) {
  ps_.console.set_late_drawing([this] { draw(); });
}

LateHitView::~LateHitView() {
  try {
    leave_highlight();
    ps_.console.draw_late_now();
  } catch (...) {
    // Only the screen of a program already on its way out is left unfinished.
  }
  ps_.console.set_late_drawing({});
}

void LateHitView::show_hit() {
  if (ps_.edit_mode != EditMode::automatic) {
    ps_.console.draw_late_now();
    ps_.screens.show_object(ps_);
    ps_.screens.highlight_field(ps_);
    return;
  }
  show_hit_owing_highlight();
  leave_as_highlighted();
}

void LateHitView::show_hit_owing_highlight() {
  // The object held for the run's writes is the one on screen: reading it again, as
  // show_object does, gives the same values.
  type_ = ps_.current_type;
  object_ = ps_.current_object;
  field_ = ps_.current_field;
  fields_ = ps_.object_fields;
  highlight_owed_ = true;
  ps_.console.mark_late_drawing_due();
}

void LateHitView::leave_as_highlighted() {
  highlight_owed_ = false;
  ps_.screens.leave_as_highlighted(ps_, field_, fields_[field_]);
}

void LateHitView::draw_now() {
  leave_highlight();
  ps_.console.draw_late_now();
}

void LateHitView::draw() {
  ps_.screens.draw_object(ps_, type_, object_, fields_);
  ps_.screens.highlight_value(ps_, field_, fields_[field_]);
}

}  // namespace quarrix
