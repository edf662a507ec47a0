#pragma once

#include <random>
#include <string>

#include "console/key_codes.h"
#include "console/screen_box.h"
#include "console/text_console.h"
#include "document/map_document.h"
#include "line_editors/editor_variables.h"
#include "state/screen_services.h"
#include "state/search_settings.h"

namespace quarrix {

class DialogFileSystem;

// Where the value editor runs: Enter in the browser, or the hit step of a search run.
enum class EditContext { browser = 1, search = 2 };
// How the hit steps of a search run go: each with its prompt, or committed at once.
enum class EditMode { prompt = 1, automatic = 2 };

// A place in the browser: the object on screen and its selected field.
struct BrowserPlace {
  ObjectType type = ObjectType::sector;
  int object = 0;
  int field = 1;
  bool operator==(const BrowserPlace&) const = default;
};

// Everything the screens share for the life of the program. One instance, made by the
// program's `main` (or by a test) with the shell's screen services, handed to every
// screen.
struct ProgramState {
  // A failed write of the working copy or its journal ends the program where the
  // document finds it (`end_after_failed_write`).
  ProgramState(TextConsole& console_in, ScreenServices& screens_in);
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  TextConsole& console;
  // What screens of one folder ask of the shell's screens (see screen_services.h).
  ScreenServices& screens;

  // The browser's position; kept from one map to the next.
  ObjectType current_type = ObjectType::sector;
  int current_object = 0;
  int current_field = 1;
  bool field_select_on = false;
  int maps_closed = 0;
  EditContext edit_context = EditContext::browser;
  EditMode edit_mode = EditMode::prompt;
  bool quitting = false;  // quit_program asks its save question only once

  MapDocument doc;  // the open map
  // The object on screen: object current_object of current_type as `show_object` (or
  // the search run) last read it from `doc`; the value editor edits it in place.
  ObjectFields object_fields{};

  EditorVariables editor;       // shared by the line editors
  SearchSettings search;        // carries over for the program's life
  SearchRun run;                // the latest search run
  ScreenBoxRecord box_record;   // one rectangle at a time
  Key last_key{};               // last key the value editor read (search context)
  std::string expression_text;  // the shared expression text of the evaluator
  // Row 23's text for a tag field, its room kept from key to key: the row of a channel's
  // holders is made on every key.
  std::string tag_note;
  std::mt19937 random{0};  // behind "rnd"; seeded once at start-up
  // The file tree the file dialog walks; the host's own when null.
  DialogFileSystem* file_tree = nullptr;
  // Where each G jump left from, the latest last; Backspace goes back along it.
  std::vector<BrowserPlace> jump_trail;

  int object_count(ObjectType type) const { return quarrix::object_count(doc.map_header, type); }
};

// The browser's place on another type: a field the type does not have becomes the first,
// and the object comes into the type's range (`clamp_current_object`).
void set_current_type(ProgramState& ps, ObjectType type);
// Brings current_object into the range of current_type, 0 when it has no objects.
void clamp_current_object(ProgramState& ps);

// A write to the working copy failed: says so and ends the program through the fatal
// end (ProgramFatal), without the save question.
[[noreturn]] void end_after_failed_write(ProgramState& ps);

}  // namespace quarrix
