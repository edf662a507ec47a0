/*
 * Gives the console a callback that draws the latest hit from the type, object, field and value
 * noted at that hit. A hit that prompts first flushes any drawing still due, then draws directly.
 * Copying the object puts the hit field's former value back into the copy.
 */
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
  // The callback holds a pointer to this view, so it must be gone before the view is.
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
  copy_object();
  leave_as_highlighted();
}

void LateHitView::copy_object() {
  fields_ = ps_.object_fields;
  fields_[field_] = value_;
  fields_live_ = false;
}

void LateHitView::leave_as_highlighted() {
  highlight_owed_ = false;
  ps_.screens.leave_as_highlighted(ps_, field_, value_);
}

void LateHitView::draw_now() {
  leave_highlight();
  ps_.console.draw_late_now();
}

void LateHitView::draw() {
  keep_object();
  ps_.screens.draw_object(ps_, type_, object_, fields_);
  ps_.screens.highlight_value(ps_, field_, value_);
}

}  // namespace quarrix
