/*
 * Forwards the calls of the `ScreenServices` interface to the shell's free functions through one
 * shared object, so callers need to know only the interface.
 */
#include "shell/shell_screens.h"

#include "shell/browser.h"

namespace quarrix {

namespace {

class ShellScreens final : public ScreenServices {
 public:
  // The `quarrix::` is needed here and below: a bare name would find the member itself, which
  // would then call itself without end.
  void show_help(ProgramState& ps) override { quarrix::show_help(ps); }
  void save_map_as(ProgramState& ps) override { quarrix::save_map_as(ps); }
  void show_object(ProgramState& ps) override { quarrix::show_object(ps); }
  void highlight_field(ProgramState& ps) override { quarrix::highlight_field(ps); }
  void draw_object(ProgramState& ps,
                   ObjectType type,
                   int object,
                   const ObjectFields& fields) override {
    quarrix::draw_object(ps, type, object, fields);
  }
  void highlight_value(ProgramState& ps, int field, std::int32_t value) override {
    quarrix::highlight_value(ps, field, value);
  }
  void leave_as_highlighted(ProgramState& ps, int field, std::int32_t value) override {
    quarrix::leave_as_highlighted(ps, field, value);
  }

 protected:
  // Does not return: `quit_program` leaves by an exception, normally `ProgramQuit`.
  void end_program(ProgramState& ps) override { quit_program(ps); }
};

}  // namespace

ScreenServices& shell_screens() {
  static ShellScreens screens;
  return screens;
}

}  // namespace quarrix
