#pragma once

#include "state/program_state.h"

namespace quarrix {

// The object of the latest hit of an automatic run, drawn only when the
// screen is about to be shown: a run makes hundreds of thousands of hits a second, and
// drawing the object at each of them was a third of its time. The screen the user sees,
// at every frame, at every wait for a key and at the end, is the one that drawing the
// object at every hit gives. A hit that prompts is drawn at once.
class LateHitView {
 public:
  explicit LateHitView(ProgramState& ps);
  // Draws a hit still due, however the run ends.
  ~LateHitView();
  LateHitView(const LateHitView&) = delete;
  LateHitView& operator=(const LateHitView&) = delete;

  // show_object and highlight_field for the hit on current_field: now when it prompts,
  // late when it is automatic.
  void show_hit();
  // show_hit of an automatic hit without the colours and cursor that the highlight
  // leaves: most hits' step sets its own before anything reads them
  // (`highlight_overwritten`); any other gets them from `leave_highlight`. They are left
  // before the view draws or ends while still owed. The object's values are not copied:
  // until `keep_object`, the drawing takes them from ps.object_fields, the hit's field
  // at its value before the hit (the hit's commit changes only that one).
  // Inline: an automatic run comes here at every hit.
  void show_hit_owing_highlight() {
    // The object held for the run's writes is the one on screen: reading it again, as
    // show_object does, gives the same values.
    type_ = ps_.current_type;
    object_ = ps_.current_object;
    field_ = ps_.current_field;
    value_ = ps_.object_fields[field_];
    fields_live_ = true;
    highlight_owed_ = true;
    ps_.console.mark_late_drawing_due();
  }
  // Before the run reads another object into ps.object_fields.
  void keep_object() {
    if (fields_live_)
      copy_object();
  }
  void leave_highlight() {
    if (highlight_owed_)
      leave_as_highlighted();
  }
  void highlight_overwritten() { highlight_owed_ = false; }
  // Before the run writes where the object is shown.
  void draw_now();

 private:
  void copy_object();
  void leave_as_highlighted();
  void draw();

  ProgramState& ps_;
  ObjectType type_ = ObjectType::sector;
  int object_ = 0;
  int field_ = 1;
  std::int32_t value_ = 0;  // the hit's field, before the hit
  ObjectFields fields_{};
  bool fields_live_ = false;  // the values are ps.object_fields' but for the hit's field
  bool highlight_owed_ = false;
};

}  // namespace quarrix
