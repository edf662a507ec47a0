#pragma once

#include <cstdint>

#include "document/field_catalogue.h"
#include "document/map_document.h"
#include "state/program_exit.h"

namespace quarrix {

struct ProgramState;

// What the screens of the value editor and the search ask of the shell's screens, which
// lie above them: the one way in which a lower folder reaches a higher one. The shell
// implements it (`shell_screens()`); the program state holds it.
class ScreenServices {
 public:
  // Q: the save question when there are edits, the working copy deleted, ProgramQuit.
  [[noreturn]] void quit(ProgramState& ps) {
    end_program(ps);
    throw ProgramQuit{};  // the shell's end_program throws it already
  }
  // F1: the help box, until a key.
  virtual void show_help(ProgramState& ps) = 0;
  // F3: the save dialog.
  virtual void save_map_as(ProgramState& ps) = 0;
  // The object current_object of current_type read from the working copy into
  // ps.object_fields, and drawn.
  virtual void show_object(ProgramState& ps) = 0;
  // The value of current_field in the colours of the selection.
  virtual void highlight_field(ProgramState& ps) = 0;
  // What show_object and highlight_field draw, for an object and values given rather
  // than read, and the colours and cursor that highlight_field leaves, without drawing:
  // the search run draws an automatic hit late, when the screen is about to be shown.
  virtual void draw_object(ProgramState& ps,
                           ObjectType type,
                           int object,
                           const ObjectFields& fields) = 0;
  virtual void highlight_value(ProgramState& ps, int field, std::int32_t value) = 0;
  virtual void leave_as_highlighted(ProgramState& ps, int field, std::int32_t value) = 0;

 protected:
  ~ScreenServices() = default;
  // The work of quit before ProgramQuit.
  virtual void end_program(ProgramState& ps) = 0;
};

}  // namespace quarrix
