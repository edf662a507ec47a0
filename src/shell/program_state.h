#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "console/text_console.h"
#include "document/map_document.h"
#include "editing/editor_variables.h"
#include "search/search_settings.h"

namespace quarrix {

class DialogFileSystem;

// Where the value editor runs: Enter in the browser, or the hit step of a search run.
enum class EditContext { browser = 1, search = 2 };
// How the hit steps of a search run go: each with its prompt, or committed at once.
enum class EditMode { prompt = 1, automatic = 2 };

// The cells under a pop-up box, recorded before it is drawn.
struct ScreenBoxRecord {
  int top = 0;
  int left = 0;
  int width = 0;
  int height = 0;
  std::vector<Cell> cells;
};

// Everything the screens share for the life of the program. One instance, made by
// `run_program` (or by a test), handed to every screen.
struct ProgramState {
  explicit ProgramState(TextConsole& console_in) : console(console_in) {}

  TextConsole& console;

  ObjectType current_type = ObjectType::sector;
  int current_object = 0;
  int current_field = 1;
  bool field_select_on = false;
  bool unsaved_changes = false;
  bool work_copy_exists = false;
  int maps_closed = 0;
  EditContext edit_context = EditContext::browser;
  EditMode edit_mode = EditMode::prompt;
  bool quitting = false;  // quit_program asks its save question only once

  MapDocument doc;

  std::string legend;           // the text F2 shows on row 24
  EditorVariables editor;       // shared by the line editors
  SearchSettings search;        // carries over for the program's life
  SearchRun run;                // the latest search run
  ScreenBoxRecord box_record;   // one rectangle at a time
  Key last_key{};               // last key the value editor read (search context)
  std::string expression_text;  // the shared expression text of the evaluator
  std::mt19937 random{0};       // behind "rnd"; seeded once at start-up
  // The file tree the file dialog walks; the host's own when null.
  DialogFileSystem* file_tree = nullptr;

  int object_count(ObjectType type) const { return quarrix::object_count(doc.map_header, type); }
};

}  // namespace quarrix
