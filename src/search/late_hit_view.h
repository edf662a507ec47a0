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
  // Before the run writes where the object is shown.
  void draw_now();

 private:
  void draw();

  ProgramState& ps_;
  ObjectType type_ = ObjectType::sector;
  int object_ = 0;
  int field_ = 1;
  ObjectFields fields_{};
};

}  // namespace quarrix
