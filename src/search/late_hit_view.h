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
  // before the view draws or ends while still owed.
  void show_hit_owing_highlight();
  void leave_highlight() {
    if (highlight_owed_)
      leave_as_highlighted();
  }
  void highlight_overwritten() { highlight_owed_ = false; }
  // Before the run writes where the object is shown.
  void draw_now();

 private:
  void leave_as_highlighted();
  void draw();

  ProgramState& ps_;
  ObjectType type_ = ObjectType::sector;
  int object_ = 0;
  int field_ = 1;
  ObjectFields fields_{};
  bool highlight_owed_ = false;
};

}  // namespace quarrix
